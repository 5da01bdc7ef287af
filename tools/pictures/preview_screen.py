#!/usr/bin/env python3
"""Writes an SVG mock-up of the exercise screen that places the rendered
pictures of assets/ where the program draws them, with the program's own
drawing (quality bar, frequency window, buttons, strip, note window) laid over
them, for judging the pictures together. Not part of the archive.

With --callouts, numbered marks name the parts of the screen as the manual
describes them (the manual's figure is made so); --language=NAME shows the
texts of that section of the translation table (default Deutsch).

Usage: preview_screen.py [--callouts] [--language=English] > screen.svg
       rsvg-convert screen.svg -o screen.png
"""
import base64
import os
import sys

ASSETS = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", "..", "assets"))
TABLE = os.path.join(os.path.dirname(__file__), "..", "translation", "translation.source.ini")


def translations(language):
    """German text -> text in the language, from the translation table's source."""
    sections, current = {}, None
    with open(TABLE, encoding="utf-8") as handle:
        for line in handle.read().splitlines():
            if line.startswith("[") and line.endswith("]"):
                current = sections.setdefault(line[1:-1], {})
            elif current is not None and "=" in line and not line.startswith(";"):
                key, value = line.split("=", 1)
                current[key] = value
    german, wanted = sections["Deutsch"], sections.get(language, {})
    english = sections["English"]
    return {text: wanted.get(key) or english.get(key, "") for key, text in german.items()}


def image(name, x, y, tint=None):
    f = f' filter="url(#tint{tint})"' if tint else ""
    with open(os.path.join(ASSETS, name), "rb") as handle:
        data = base64.b64encode(handle.read()).decode("ascii")
    return f'<image x="{x}" y="{y}" href="data:image/png;base64,{data}"{f}/>'


def rect(x, y, w, h, c):
    return f'<rect x="{x}" y="{y}" width="{w}" height="{h}" fill="rgb{c}"/>'


def text(t, x, y, size, c, anchor="middle", family="Liberation Sans"):
    t = t.replace("&", "&amp;")
    return (f'<text x="{x}" y="{y}" font-family="{family}" font-size="{size}" fill="rgb{c}" '
            f'text-anchor="{anchor}" dominant-baseline="central">{t}</text>')


def main():
    language = "Deutsch"
    for arg in sys.argv[1:]:
        if arg.startswith("--language="):
            language = arg.split("=", 1)[1]
    tr = translations(language)
    out = ['<svg xmlns="http://www.w3.org/2000/svg" width="660" height="760">',
           '<defs><filter id="tint200"><feColorMatrix type="matrix" values="0.784 0 0 0 0 '
           '0 0.784 0 0 0 0 0 0.784 0 0 0 0 0 1 0"/></filter></defs>',
           rect(0, 0, 660, 760, (109, 184, 203)),
           image("Hinter.png", 17, 127), image("TitelE.png", 10, 10)]
    word = tr["Rudivarizururi"]
    out.append(f'<text x="10" y="117" font-family="PT Sans" font-size="44" fill="rgb(32,102,120)" '
               f'textLength="325" lengthAdjust="spacing">{word}</text>')
    out.append(image("Land.png", 600, 10))
    q = 57
    out += [rect(20, 130, 300, 40, (1, 1, 1)), rect(22, 132, 296, 36, (255, 255, 255)),
            rect(22, 132, 2.96 * q, 36, (0, 0, 155)),
            text(f"{q}%", 20 + 3 * q // 2, 150, 20, (155, 155, 255))]
    out.append(rect(22, 182, 296, 396, (255, 255, 255)))
    for i in range(19):
        out.append(rect(35, 470 - 10 * i, 270, 1, (199, 199, 199)))
    for i in range(17):
        out.append(rect(40 + 16 * i, 285, 1, 190, (199, 199, 199)))
    for i in range(5):
        out.append(rect(65, 460 - 40 * i, 240, 1, (1, 1, 1)))
    for label, y in [("+2.0", 293), ("+1.5", 313), ("+1.0", 333), ("+0.5", 353), ("+/-0", 375),
                     ("-0.5", 390), ("-1.0", 410), ("-1.5", 430), ("-2.0", 450)]:
        out.append(text(label, 40, y + 7, 12, (1, 1, 1), anchor="start"))
    o = 12
    out += [rect(234, 378 - o, 52, 5, (1, 1, 1)), rect(235, 379 - o, 50, 3, (90, 255, 0)),
            f'<ellipse cx="260" cy="{380 - o}" rx="16" ry="11" fill="rgb(1,1,1)"/>',
            f'<ellipse cx="260" cy="{380 - o}" rx="15" ry="10" fill="rgb(90,255,0)"/>']
    for i in range(11):
        h = int(i ** 1.5)
        out += [rect(40 + 25 * i, 220 - h, 23, h + 3, (1, 1, 1)),
                rect(41 + 25 * i, 221 - h, 21, h + 1, (0, 255, 0) if i <= 4 else (255, 255, 255))]
    buttons = [(1, 500, 500, "Hilfe", 1), (2, 500, 100, "Anspielen", 1), (4, 500, 200, "Vorspielen", 1),
               (10, 350, 500, "Prime", 1), (11, 350, 425, "Sekunde", 1),
               (12, 350, 350, "große|Terz", 1), (13, 350, 275, "Quarte", 0),
               (14, 350, 200, "Quinte", 0), (15, 350, 125, "Sexte", 0), (16, 350, 50, "Oktave", 0)]
    for nr, x, y, label, active in buttons:
        label = tr[label]
        selected = nr == 12
        out.append(image("ButtonN.png", x, y, 200 if selected else None))
        c = (1, 1, 1) if active else (99, 99, 99)
        if "|" in label:
            a, b = label.split("|", 1)
            out += [text(a, x + 63, y + 23, 20, c), text(b, x + 63, y + 46, 20, c)]
        else:
            out.append(text(label, x + 63, y + 34, 20, c))
    out += [rect(20, 625, 600, 120, (1, 1, 1)), rect(22, 627, 596, 116, (255, 255, 255))]
    spacing = 125
    out.append(image("PfeilAuf.png", 20 + (0 + 2) / 2 * spacing, 665))
    for k in range(5):
        out.append(rect(35, 713 - 14 * k, 570, 1, (1, 1, 1)))
    for i in range(5):
        x, y = 50 + i * spacing, 720 - 7 * i
        inner = (155, 222, 255) if i == 0 else (155, 255, 122) if i == 2 else (255, 255, 255)
        out += [f'<ellipse cx="{x + 11.5}" cy="{y + 7.5}" rx="11.5" ry="7.5" fill="rgb(1,1,1)"/>',
                f'<ellipse cx="{x + 11.5}" cy="{y + 7.5}" rx="9.5" ry="5.5" fill="rgb{inner}"/>']
        if i % 2 == 0:
            out.append(rect(x - 5, y + 7, 34, 1, (1, 1, 1)))
    out += [rect(20, 585, 600, 40, (109, 184, 203)), rect(20 + 192, 593, 80, 24, (56, 136, 156))]
    for k in range(37):
        out.append(rect(30 + 16 * k, 598, 1, 16, (1, 1, 1)))
    for name, x in [("Bass", 120), ("Tenor", 220), ("Alt", 320), ("Sopran", 420)]:
        out.append(text(f"...{tr[name]}...", x, 590, 12, (1, 1, 1)))
    names = ["c", "c#", "d", "d#", "e", "f", "f#", "g", "g#", "a", "a#", "h"]
    for i in range(37):
        p = i % 12
        if (p < 5 and i % 2 == 0) or (p > 4 and i % 2 == 1):
            n = names[p]
            n = [n.upper(), n, n + "'", n + "''"][i // 12]
            out.append(text(n, 30 + 16 * i, 620, 12, (1, 1, 1)))
    out += [image("Scala.png", 20, 600), image("Regler.png", 192 + 22, 585)]
    if "--callouts" in sys.argv[1:]:
        for number, (x, y) in enumerate(CALLOUTS, start=1):
            out.append(f'<circle cx="{x}" cy="{y}" r="11" fill="rgb(192,57,43)" stroke="white" '
                       f'stroke-width="2"/>')
            out.append(f'<text x="{x}" y="{y + 5}" font-family="Liberation Sans" font-size="14" '
                       f'font-weight="bold" fill="white" text-anchor="middle">{number}</text>')
    out.append("</svg>")
    print("\n".join(out))


# Places of the numbered marks: title, quality bar, progress bars, deviation
# scale, interval buttons, replay buttons, help button, voice-range strip,
# note window, language flag.
CALLOUTS = [(300, 24), (306, 150), (30, 196), (290, 300), (345, 46), (628, 103),
            (628, 503), (636, 596), (636, 660), (586, 18)]


if __name__ == "__main__":
    main()
