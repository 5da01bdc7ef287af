#!/usr/bin/python3
"""Makes the manuals assets/Deutsch.pdf, assets/English.pdf and assets/Czech.pdf
from their Markdown sources in tools/manual/.

Each source is turned into HTML (python3-markdown), styled by manual.css and
set as PDF by weasyprint with free fonts (Liberation Sans, DejaVu Sans Mono),
which weasyprint embeds. The figure of the screen is the mock-up of
tools/pictures/preview_screen.py with numbered marks, rendered by rsvg-convert.
Afterwards pdftotext reads every PDF back, and the script fails unless every
letter outside ASCII of the source (ä ö ü ß, á č ď é ě í ň ó ř š ť ú ů ý ž …)
and every word of the source is found in the extracted text.

Needs: weasyprint, python3-markdown, poppler-utils, librsvg2-bin,
fonts-liberation, fonts-dejavu-core.
Usage: make_manuals.py [OUTPUT_DIR]
"""
import base64
import os
import re
import subprocess
import sys
import tempfile

import markdown

HERE = os.path.dirname(os.path.abspath(__file__))
MANUALS = [("Deutsch", "de"), ("English", "en"), ("Czech", "cs")]
REQUIRED = {"Deutsch": "äöüß", "Czech": "áčďéěíňóřšťúůýž"}


def html_of(name, lang, screen_png):
    with open(os.path.join(HERE, name + ".md"), encoding="utf-8") as handle:
        body = markdown.markdown(handle.read(), extensions=["tables"], output_format="html5")
    # The figure goes in as a data URL: weasyprint names an image after its
    # URL, and a temporary path would change the PDF from run to run.
    with open(screen_png, "rb") as handle:
        data = base64.b64encode(handle.read()).decode("ascii")
    body = body.replace('src="screen.png"', f'src="data:image/png;base64,{data}"')
    with open(os.path.join(HERE, "manual.css"), encoding="utf-8") as handle:
        css = handle.read()
    title = re.search(r"<h1>(.*?)</h1>", body).group(1)
    return (f'<!DOCTYPE html>\n<html lang="{lang}"><head><meta charset="utf-8">'
            f"<title>{title}</title><style>{css}</style></head><body>{body}</body></html>")


def words(text):
    return set(re.findall(r"[^\W\d_]{2,}", text))


def check(name, pdf):
    """Problems found when reading the PDF back."""
    extracted = subprocess.run(["pdftotext", "-enc", "UTF-8", pdf, "-"], check=True,
                               capture_output=True).stdout.decode("utf-8")
    with open(os.path.join(HERE, name + ".md"), encoding="utf-8") as handle:
        source = handle.read()
    problems = []
    letters = {c for c in source if ord(c) > 127 and c.isalpha()} | set(REQUIRED.get(name, ""))
    for c in sorted(letters):
        if c not in extracted:
            problems.append(f"letter {c!r} lost")
    for c in REQUIRED.get(name, ""):
        if c not in source:
            problems.append(f"letter {c!r} missing from the source")
    # Hyphenation may split words at line ends; join them before comparing.
    joined = re.sub(r"(\w)-\n(\w)", r"\1\2", extracted)
    text = re.sub(r"!\[[^\]]*\]\([^)]*\)", " ", source)  # the figure is a picture
    missing = sorted(words(re.sub(r"[`*_#|]", " ", text)) - words(joined))
    if missing:
        problems.append("words lost: " + ", ".join(missing[:20]))
    return problems


def main():
    output = sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "..", "..", "assets")
    failures = 0
    with tempfile.TemporaryDirectory() as tmp:
        for name, lang in MANUALS:
            # The figure shows the screen with the texts of the manual's language.
            svg = subprocess.run([sys.executable,
                                  os.path.join(HERE, "..", "pictures", "preview_screen.py"),
                                  "--callouts", f"--language={name}"],
                                 check=True, capture_output=True).stdout
            with open(os.path.join(tmp, "screen.svg"), "wb") as handle:
                handle.write(svg)
            subprocess.run(["rsvg-convert", "--zoom", "1.5", "--output",
                            os.path.join(tmp, "screen.png"), os.path.join(tmp, "screen.svg")],
                           check=True)
            page = os.path.join(tmp, name + ".html")
            with open(page, "w", encoding="utf-8") as handle:
                handle.write(html_of(name, lang, os.path.join(tmp, "screen.png")))
            pdf = os.path.join(output, name + ".pdf")
            # fontTools stamps the embedded font subsets with the time unless
            # SOURCE_DATE_EPOCH fixes it; a fixed stamp keeps the PDF byte-stable.
            env = dict(os.environ, SOURCE_DATE_EPOCH="1767225600")
            subprocess.run(["weasyprint", "--quiet", "--base-url", tmp, page, pdf], check=True,
                           env=env)
            problems = check(name, pdf)
            failures += bool(problems)
            size = os.path.getsize(pdf)
            print(f"{pdf}: {size} bytes" + "".join(f"\n  {p}" for p in problems))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
