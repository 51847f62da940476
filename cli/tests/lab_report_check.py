#!/usr/bin/env python3
"""Checks a lab report in HTML as a browser's parser reads it.

lab_report_check.py REPORT.html REPORT.txt WORKING.txt
REPORT.txt is korvena-report's report of the same design with the same
decimal separator: the HTML's coefficient lines must be its lines, all of
them, or past 10000 the first and the last 100 and the sentence that says so.
WORKING.txt is its --working: the HTML's working must read as its steps, the
subscripts typeset and each exponent raised rather than after a caret.
"""
import html.parser
import re
import sys

VOID = {"meta", "link", "br", "hr", "img", "input", "col", "area", "base", "wbr", "source",
        "track", "embed", "param"}
# SVG elements written self-closed.
SVG_EMPTY = {"rect", "line", "polyline", "polygon", "path", "circle"}


class Report(html.parser.HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.stack = []
        self.problems = []
        self.doctype = False
        self.lang = None
        self.charset = False
        self.title = ""
        self.svgs = {}  # id: {"classes": set of classes, "texts": [...]}
        self.sections = {}  # id: text of its <pre>
        self.typeset = {}  # id: the <sub> and <sup> tags in its <pre>
        self.paragraphs = []
        self.style = ""
        self._svg = None
        self._section = None
        self._in = None

    def handle_decl(self, decl):
        self.doctype = decl.lower() == "doctype html"

    def _open(self, tag, attrs, closed):
        attrs = dict(attrs)
        for name in ("src", "href", "xlink:href", "action", "data", "poster"):
            value = attrs.get(name)
            if value is not None and not (value.startswith("#") or value.startswith("data:")):
                self.problems.append(f"<{tag} {name}={value!r}> reaches outside")
        if "style" in attrs and "url(" in attrs["style"]:
            self.problems.append(f"<{tag}> style with url(")
        if tag == "script":
            self.problems.append("a script")
        if tag == "html":
            self.lang = attrs.get("lang")
        if tag == "meta" and attrs.get("charset", "").lower() == "utf-8":
            self.charset = True
        if tag == "svg":
            self._svg = {"classes": set(), "texts": []}
            self.svgs[attrs.get("id")] = self._svg
        if self._svg is not None and "class" in attrs:
            self._svg["classes"].add((tag, attrs["class"]))
        if tag == "section":
            self._section = attrs.get("id")
        if tag in ("sub", "sup") and self._in == "pre" and self._section:
            self.typeset.setdefault(self._section, []).append(tag)
        if tag in ("title", "style", "pre", "p", "text"):
            self._in = tag
            if tag == "pre" and self._section:
                self.sections.setdefault(self._section, "")
            if tag == "p":
                self.paragraphs.append("")
        if not closed and tag not in VOID:
            self.stack.append(tag)

    def handle_starttag(self, tag, attrs):
        self._open(tag, attrs, False)

    def handle_startendtag(self, tag, attrs):
        if tag not in VOID and tag not in SVG_EMPTY:
            self.problems.append(f"<{tag}/> closed on itself")
        self._open(tag, attrs, True)

    def handle_endtag(self, tag):
        if not self.stack or self.stack[-1] != tag:
            self.problems.append(f"</{tag}> closes {self.stack[-1:] or 'nothing'}")
            return
        self.stack.pop()
        if tag == "svg":
            self._svg = None
        if tag == "section":
            self._section = None
        if tag == self._in:
            self._in = None

    def handle_data(self, data):
        if self._in == "title":
            self.title += data
        elif self._in == "style":
            self.style += data
        elif self._in == "pre" and self._section:
            self.sections[self._section] += data
        elif self._in == "p":
            self.paragraphs[-1] += data
        elif self._in == "text" and self._svg is not None:
            self._svg["texts"].append(data)


def main():
    html_name, report_name, working_name = sys.argv[1:4]
    with open(html_name, encoding="utf-8") as f:
        text = f.read()
    with open(report_name, encoding="utf-8") as f:
        report = f.read().splitlines()
    with open(working_name, encoding="utf-8") as f:
        working = f.read().splitlines()
    page = Report()
    page.feed(text)
    page.close()
    problems = page.problems
    if page.stack:
        problems.append(f"left open: {page.stack}")
    if not page.doctype:
        problems.append("no <!DOCTYPE html>")
    if page.lang != "bs":
        problems.append(f"lang is {page.lang!r}")
    if not page.charset:
        problems.append('no <meta charset="utf-8">')
    if not page.title.strip():
        problems.append("no title")
    if "url(" in page.style or "@import" in page.style:
        problems.append("the style sheet reaches outside")
    if "@media print" not in page.style:
        problems.append("no print style sheet")

    magnitude = page.svgs.get("magnitude-plot")
    impulse = page.svgs.get("impulse-plot")
    if magnitude is None or impulse is None:
        problems.append(f"plots: {sorted(k for k in page.svgs if k)}")
    else:
        for needed in (("rect", "pass-band"), ("rect", "stop-band"), ("line", "attenuation-line")):
            if needed not in magnitude["classes"]:
                problems.append(f"the magnitude plot lacks {needed}")
        if not ({("polyline", "curve"), ("polygon", "outline")} & magnitude["classes"]):
            problems.append("the magnitude plot has no curve")
        if not ({("polyline", "curve"), ("polygon", "outline")} & impulse["classes"]):
            problems.append("the impulse plot has no curve")
        for label in ("f [Hz]", "|H(f)| [dB]"):
            if label not in magnitude["texts"]:
                problems.append(f"the magnitude plot lacks the label {label!r}")
        numbers = [t for t in magnitude["texts"] if re.fullmatch(r"-?\d+", t)]
        if len(numbers) < 6:
            problems.append(f"the magnitude plot's ticks: {numbers}")

    # The request echo and the coefficients, as the report prints them.
    request = page.sections.get("request", "").splitlines()
    if not request or any(line not in report for line in request):
        problems.append(f"the request echo is not the report's: {request}")
    # The working's steps under their own heading: its title left out.
    steps = [line.replace("^", "") for line in working[2:]]
    if page.sections.get("working", "").splitlines() != steps:
        problems.append("the working does not read as --working prints it")
    if "^" in "".join(working) and "sup" not in page.typeset.get("working", []):
        problems.append("the working's exponent is not raised")
    if "sub" not in page.typeset.get("working", []):
        problems.append("the working's subscripts are not typeset")
    if "Postignuto slabljenje" not in page.sections.get("figures", ""):
        problems.append("no attained figures")
    listed = page.sections.get("coefficients", "").splitlines()
    coefficient = re.compile(r"\s*h\[\s*\d+\]")
    taps = [line for line in report if coefficient.match(line)]
    if not taps:
        problems.append("the report has no coefficient lines")
    elif len(taps) <= 10000:
        if listed != taps:
            problems.append(f"the coefficient lines differ from the report's ({len(listed)} "
                            f"against {len(taps)})")
    else:
        if listed[:100] != taps[:100] or listed[-100:] != taps[-100:] or len(listed) != 201:
            problems.append("the first and last 100 coefficient lines are not the report's")
        sentence = " ".join(page.paragraphs)
        if f"od {len(taps)} koeficijenata" not in sentence or "korvena-report" not in sentence:
            problems.append(f"no sentence on the coefficients left out: {sentence!r}")

    for problem in problems:
        print(f"{html_name}: {problem}", file=sys.stderr)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
