"""The manual that the trainer hands to the desktop's document opener (the
stand-in of documents.py records it)."""

import os

from .common import asset_path, check, log, same_file


def check_manual_handover(hx, hand_over, manual, what):
    """Calls hand_over(), which makes the trainer open its manual, and checks
    that the desktop is then handed the file `manual`.pdf of the assets
    under the name Anleitung.PDF. `what` names the way in the messages."""
    before = len(hx.opened_documents())
    hand_over()
    arg, copy = hx.wait_for_document(before)
    log("%s: the desktop was handed %s" % (what, arg))
    check(os.path.basename(arg) == "Anleitung.PDF", "%s: the manual was handed over as %r"
          % (what, arg))
    check(same_file(copy, asset_path(manual + ".pdf")),
          "%s: the manual handed over is not %s.pdf" % (what, manual))
