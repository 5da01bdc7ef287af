#!/usr/bin/env python3
"""Writes the desktop icon of the trainer, data/tralindo.svg: on the blue of
the trainer's screen, a note (head and stem) and the curve of a sung pitch
swinging around the line of the target note.

Usage: tools/make_icon.py [OUTPUT]   (default: data/tralindo.svg)
"""
import math
import os
import sys


def pitch_curve(width, centre, amplitude, points):
    """Points of a decaying swing around the target line, left to right."""
    path = []
    for i in range(points + 1):
        x = 12 + (width - 24) * i / points
        t = i / points
        y = centre + amplitude * math.exp(-3.0 * t) * math.sin(2 * math.pi * 2.5 * t)
        path.append(f"{'M' if i == 0 else 'L'}{x:.1f},{y:.1f}")
    return " ".join(path)


def icon():
    size = 128
    curve = pitch_curve(size, 92, 16, 48)
    return f"""<?xml version="1.0" encoding="UTF-8"?>
<svg xmlns="http://www.w3.org/2000/svg" width="{size}" height="{size}" viewBox="0 0 {size} {size}">
  <title>Tralindo</title>
  <rect x="4" y="4" width="120" height="120" rx="22" fill="#6db8cb"/>
  <line x1="12" y1="92" x2="116" y2="92" stroke="#ffffff" stroke-width="2" stroke-opacity="0.7"/>
  <path d="{curve}" fill="none" stroke="#9bff7a" stroke-width="5" stroke-linecap="round" stroke-linejoin="round"/>
  <ellipse cx="52" cy="62" rx="15" ry="11" transform="rotate(-20 52 62)" fill="#010101"/>
  <rect x="63" y="18" width="5" height="43" fill="#010101"/>
  <path d="M68,18 C78,24 90,28 86,44 C84,34 76,32 68,30 Z" fill="#010101"/>
</svg>
"""


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(__file__), "..", "data", "tralindo.svg")
    with open(out, "w", encoding="utf-8") as f:
        f.write(icon())


if __name__ == "__main__":
    main()
