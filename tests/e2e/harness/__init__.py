"""End-to-end harness for the trainer.

Every case gets its own desktop and sound system:

- an Xvfb server on a free display (no window manager);
- a private PulseAudio server with a null sink as the default output (the
  speaker) and a pipe source as the default input (the microphone);
- a microphone feeder that writes 16-bit mono 44,100 Hz samples into the pipe
  source's FIFO in real time (silence when nothing is sung);
- a recorder of the null sink's monitor, with a pitch estimate of what the
  trainer played;
- the trainer itself, its standard output read line by line as it comes.

Every helper process runs in a process group of its own and is ended by its
process id when the case ends, also when it fails. Only the Python standard
library is used.

A case file imports this package as `h` and finds here all it uses (it
imports no other module of tests/e2e: list_cases.py refuses that); each job
has a module of its own:

  declaration    @h.case: a case's name, timeout and processors
  imports        what a case file may import (checked by list_cases.py)
  runner         h.main(): the command line of a case file
  front          Harness, what a case is handed: set-up, environment, tear-down
  desktop        the Harness's windows, screenshots, mouse and keys
  documents      the Harness's stand-ins for xdg-open and pkexec
  manual         the manual handed to the desktop
  driver_screen  when the trainer's audio driver screen waits for a key
  servers        Xvfb and PulseAudio
  processes      helper processes in process groups of their own
  signals        test signals for the microphone
  feeder         the microphone feeder
  singer         an exercise's target sung into the microphone
  devices        the microphone and the sound server taken away and brought back
  recorder       the recorder of the speaker
  tones          an exercise's first tone and the scale figure, heard at the speaker
  analysis       level, pitch, spectra and note onsets of a recording
  figures        judging a recorded figure
  images         screenshots as pixels, PNG files
  xlib           window pixels and close requests through libX11
  trainer        the running trainer and its output lines
  output         exercises, lesson matrices and results in that output
  notes          note indices, MIDI numbers, note names
  common         the sample rate, failing a case, the log, the assets
"""

from .analysis import (Spectrum, dropouts, estimate_pitch, find_onsets, note_at_onset,
                       note_onsets, note_sequence, onset_strength, rms)
from .common import (ASSETS, OPENAL_LIBRARY, RATE, CaseFailure, asset_path, check, log,
                     same_file)
from .declaration import case
from .devices import (HEADSET_SOURCE, OTHER_SOURCE, CaptureWatch, default_source,
                      kill_sound_server, load_other_microphone, plug_in_headset,
                      reload_microphone, source_description, start_sound_server_again,
                      unload_microphone, wait_for_streams)
from .driver_screen import wait_until_driver_screen_waits
from .feeder import Feeder
from .figures import (FIGURE_LEAST_GAP, FIGURE_STEPS, GAP_TOLERANCE, figure_classes,
                      judge_figure, judge_repeated_tone, merge_octave_doubles)
from .front import Harness
from .images import (CLEAR_COLOUR, CONVERT, DRIVER_PANEL, FAILURE_RED, LISTENING_WHITE,
                     SUCCESS_GREEN, Image, write_png)
from .manual import check_manual_handover
from .notes import (NOTE_NAMES, SAMPLE0_HZ, SAMPLE0_MIDI, frequency_to_midi, midi_name,
                    note_index_frequency)
from .output import INTERVAL_CLASS, Exercise, Result, matrices, wait_for_result
from .processes import Process, run_tool
from .recorder import Recorder, write_wav
from .runner import main
from .servers import PulseServer, XServer
from .signals import Clipped, Constant, NoiseBurst, Silence, Voice
from .singer import sing_target
from .tones import check_first_tone, check_scale_figure
from .trainer import Line, Trainer
from .xlib import WindowGrabber, send_close_request

__all__ = [
    # analysis
    "Spectrum", "dropouts", "estimate_pitch", "find_onsets", "note_at_onset", "note_onsets",
    "note_sequence", "onset_strength", "rms",
    # common
    "ASSETS", "OPENAL_LIBRARY", "RATE", "CaseFailure", "asset_path", "check", "log", "same_file",
    # declaration
    "case",
    # devices
    "HEADSET_SOURCE", "OTHER_SOURCE", "CaptureWatch", "default_source", "kill_sound_server",
    "load_other_microphone", "plug_in_headset", "reload_microphone", "source_description",
    "start_sound_server_again", "unload_microphone", "wait_for_streams",
    # driver_screen
    "wait_until_driver_screen_waits",
    # feeder
    "Feeder",
    # figures
    "FIGURE_LEAST_GAP", "FIGURE_STEPS", "GAP_TOLERANCE", "figure_classes", "judge_figure",
    "judge_repeated_tone", "merge_octave_doubles",
    # front
    "Harness",
    # images
    "CLEAR_COLOUR", "CONVERT", "DRIVER_PANEL", "FAILURE_RED", "LISTENING_WHITE", "SUCCESS_GREEN",
    "Image", "write_png",
    # manual
    "check_manual_handover",
    # notes
    "NOTE_NAMES", "SAMPLE0_HZ", "SAMPLE0_MIDI", "frequency_to_midi", "midi_name",
    "note_index_frequency",
    # output
    "INTERVAL_CLASS", "Exercise", "Result", "matrices", "wait_for_result",
    # processes
    "Process", "run_tool",
    # recorder
    "Recorder", "write_wav",
    # runner
    "main",
    # servers
    "PulseServer", "XServer",
    # signals
    "Clipped", "Constant", "NoiseBurst", "Silence", "Voice",
    # singer
    "sing_target",
    # tones
    "check_first_tone", "check_scale_figure",
    # trainer
    "Line", "Trainer",
    # xlib
    "WindowGrabber", "send_close_request",
]
