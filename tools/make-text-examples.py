#!/usr/bin/python3
"""Writes the text examples: examples/text/garden.qdoc and its clean copy garden-clean.qdoc.

garden.qdoc is a three-page document whose text has one of each problem a text check looks for:

  - a story in a font no machine has ("Garden Script"), and kenten marks in a missing font;
  - a misspelt word ("tomatos") in US English;
  - tracked changes (an insertion by Ann, a deletion by Ben) not yet accepted;
  - text of the hidden condition "Draft", with condition indicators shown and printed;
  - a caption whose "Image Name" variable finds no graphic (its frame is away from the picture);
  - a cross-reference whose shown text no longer matches its destination's heading;
  - a pull quote too long for its frame (overset).

It also has what a real document has without being wrong: a story threaded over two frames of two
columns and one, another over two frames side by side, a table split over those two frames, and
footnotes. garden-clean.qdoc is the same document set right: every font installed, every word
spelt, the changes accepted, no hidden text, the caption beside its picture, the cross-reference up to
date and the pull quote's frame large enough.

Run from the project root: tools/make-text-examples.py. Offsets into the text are computed here, so
edit the text below and run it again rather than editing the files by hand.
"""
import json
import os

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, "examples", "text")
PLACEHOLDER = "\ufffc"


class Story:
    """A story's text built paragraph by paragraph, with the runs and owned items at their offsets."""

    def __init__(self, story_id, uid):
        self.id, self.uid = story_id, uid
        self.text = ""
        self.paragraphs, self.characters = [], []
        self.footnotes, self.tables, self.variables = [], [], []
        self.anchors, self.cross_references, self.changes = [], [], []

    def paragraph(self, segments, style=None):
        """Adds a paragraph of segments: plain text, or (text, {options}) with any of "style",
        "attributes", "change" (kind, author), "anchor" (id), "xref" (anchor id, shown text)."""
        if self.text:
            self.text += "\r"
            self.characters[-1]["length"] += 1
            self.paragraphs[-1]["length"] += 1
        start = len(self.text)
        for seg in segments:
            text, options = (seg, {}) if isinstance(seg, str) else seg
            at = len(self.text)
            self.text += text
            run = {"start": at, "length": len(text)}
            if "style" in options:
                run["style"] = options["style"]
            if "attributes" in options:
                run["attributes"] = options["attributes"]
            self.characters.append(run)
            if "change" in options:
                kind, author = options["change"]
                self.changes.append({"kind": kind, "start": at, "length": len(text), "author": author,
                                     "time": "2026-03-02T09:30:00Z"})
            if "anchor" in options:
                self.anchors.append({"id": options["anchor"], "at": at, "name": text})
            if "xref" in options:
                anchor, shown = options["xref"]
                self.cross_references.append({"start": at, "length": len(text), "anchor": anchor, "shownText": shown})
            if "footnote" in options:
                self.footnotes.append({"at": at, "text": options["footnote"]})
            if "variable" in options:
                self.variables.append({"at": at, "variable": options["variable"]})
        para = {"start": start, "length": len(self.text) - start}
        if style:
            para["style"] = style
        self.paragraphs.append(para)

    def table(self, table):
        """Adds a paragraph holding only a table."""
        self.paragraph([PLACEHOLDER])
        table = dict(table)
        table["at"] = len(self.text) - 1
        self.tables.append(table)

    def json(self):
        assert all(ord(c) < 0x10000 for c in self.text), "offsets here count UTF-16 units as characters"
        j = {"id": self.id, "uid": self.uid, "text": self.text, "paragraphs": self.paragraphs,
             "characters": self.characters}
        for key, value in (("changes", self.changes), ("footnotes", self.footnotes), ("tables", self.tables),
                           ("variables", self.variables), ("anchors", self.anchors),
                           ("crossReferences", self.cross_references)):
            if value:
                j[key] = value
        return j


def footnote(text):
    return (PLACEHOLDER, {"footnote": text})


SOWING = [("Crop", "Sow indoors", "Plant out"), ("Tomatoes", "March", "May"), ("Peppers", "February", "May"),
          ("Beans", "April", "May"), ("Peas", "February", "March"), ("Lettuce", "March", "April"),
          ("Carrots", "March", "April"), ("Beets", "March", "April"), ("Onions", "January", "March"),
          ("Leeks", "February", "June"), ("Kale", "April", "June"), ("Squash", "April", "June"),
          ("Spinach", "March", "April"), ("Radishes", "March", "March"), ("Cabbage", "March", "May")]


def sowing_table():
    cells = []
    for r, row in enumerate(SOWING):
        for c, text in enumerate(row):
            cell = {"row": r, "column": c, "text": text}
            if r == 0:
                cell["style"] = "Header cell"
            cells.append(cell)
    return {"uid": 140, "style": "Grid", "rows": [0] * len(SOWING), "columns": [90, 80, 80], "cells": cells}


def guide(clean):
    s = Story("guide", 100)
    s.paragraph(["Plans for the year"], style="Heading")
    s.paragraph(["A kitchen garden gives the most when each bed is planned before the first seed goes in. ",
                 "Start with the crops you like to eat, then give each the place and the month it needs.",
                 footnote("A bed of ten square feet feeds one person with salad all summer.")], style="Body")
    s.paragraph(["Tomatoes want the warmest bed. " if clean else "Tomatos want the warmest bed. ",
                 "Beans and peas climb, so they go at the north end where they shade nothing."], style="Body")
    if clean:
        s.paragraph(["Water in the morning, so that the leaves dry before the evening."], style="Body")
    else:
        s.paragraph([("Water in the morning, ", {"change": ("inserted", "Ann")}),
                     ("and never at noon, ", {"change": ("deleted", "Ben")}),
                     "so that the leaves dry before the evening."], style="Body")
    s.paragraph(["When to sow each crop is in the table under ",
                 ("Sowing calendar" if clean else "Sowing dates", {"xref": ("calendar", "Sowing calendar" if clean else "Sowing dates")}),
                 "."], style="Body")
    if not clean:
        s.paragraph([("Draft: check these dates against last year's notes.", {"attributes": {"conditions": ["Draft"]}})],
                    style="Body")
    for text in ("Keep a notebook of what grew well and what did not. The notes of one year are the plan of the next.",
                 "Rotate the crops: a bed that grew beans this year grows cabbage the next, since beans leave the soil rich.",
                 "Mulch the beds in autumn with leaves or compost, and the soil will be ready to work in spring.",
                 "Net the young plants against birds, and check under the leaves for slugs after rain.",
                 "Sow a little every two weeks rather than all at once, so that the harvest comes in a steady stream.",
                 "Leave a corner for flowers: they bring the bees that the beans and squash need."):
        s.paragraph([text], style="Body")
    s.paragraph([("Sowing calendar", {"anchor": "calendar"})], style="Heading")
    s.table(sowing_table())
    s.paragraph(["Dates are for a cool climate; move them a month earlier where spring comes early.",
                 footnote("Frost dates differ by region; the last frost decides when tender plants go out.")],
                style="Body")
    return s


def recipes(clean):
    s = Story("recipes", 110)
    s.paragraph(["From the garden to the table"], style="Heading")
    kenten_font = {"family": "DejaVu Sans", "style": "Book"} if clean else {"family": "Kenten Marks", "style": "Regular"}
    s.paragraph(["Pick beans young, when they snap cleanly; old beans are tough. Keep the soil ",
                 ("moist", {"attributes": {"kenten": {"kind": 1, "font": kenten_font}}}),
                 " while the pods fill."], style="Body")
    for text in ("Roast tomatoes with oil and salt for an hour, then keep them in jars for the winter.",
                 "Cook spinach in the water that clings to its leaves; it needs nothing more.",
                 "Grate raw carrots and beets with lemon for a salad that keeps for two days.",
                 "Slice onions thin and cook them slowly until they are brown and sweet.",
                 "Bake squash whole, then scoop out the seeds and mash the flesh with butter.",
                 "Eat radishes the day they are pulled, with bread, butter and salt.",
                 "Blanch kale for a minute before freezing it, and it keeps its color.",
                 "Dry beans on the plant in a dry autumn, then shell them for soup.",
                 "Make soup of the leeks and potatoes that are left at the end of winter."):
        s.paragraph([text], style="Body")
    return s


def main():
    for clean in (False, True):
        stories = [
            Story("title", 90),
            guide(clean),
            recipes(clean),
            Story("sidebar", 120),
            Story("quote", 125),
            Story("caption", 130),
        ]
        stories[0].paragraph(["Kitchen garden notes"], style="Title")
        sidebar_font = {"family": "C059", "style": "Italic"} if clean else {"family": "Garden Script", "style": "Regular"}
        stories[3].paragraph([("A garden is a plan you can eat.", {"attributes": {"font": sidebar_font, "pointSize": 18}})],
                             style="Body")
        stories[4].paragraph(["The notes of one year are the plan of the next, and the best tool in the shed is a pencil."],
                             style="Quote")
        stories[5].paragraph(["Picture: ", (PLACEHOLDER, {"variable": "Image Name"})], style="Caption")

        caption_bounds = [48, 736, 300, 764] if clean else [320, 560, 564, 588]
        quote_bounds = [320, 600, 564, 744] if clean else [320, 600, 564, 624]
        doc = {
            "format": "quill-document",
            "version": 1,
            "name": "Kitchen garden notes" + (" (clean)" if clean else ""),
            "swatches": [{"name": "Black", "model": "cmyk", "values": [0, 0, 0, 100]},
                         {"name": "Leaf", "model": "cmyk", "values": [60, 0, 100, 10]}],
            "text": {
                "conditions": ([] if clean else [{"name": "Draft", "visible": False, "indicator": "highlight"}]),
                "conditionIndicators": "show" if clean else "showAndPrint",
                "variables": [{"name": "Image Name", "kind": "caption", "field": "name"}],
            },
            "styles": {
                "defaults": {"font": {"family": "DejaVu Serif", "style": "Book"}, "pointSize": 10},
                "paragraph": [
                    {"name": "Body", "attributes": {"spaceAfter": 4, "leading": 13}},
                    {"group": "Display", "styles": [
                        {"name": "Title", "attributes": {"font": {"family": "DejaVu Sans", "style": "Bold"},
                                                         "pointSize": 28, "fillColor": "Leaf"}},
                        {"name": "Heading", "basedOn": "Body",
                         "attributes": {"font": {"family": "DejaVu Sans", "style": "Bold"}, "pointSize": 13,
                                        "spaceBefore": 8}},
                        {"name": "Quote", "basedOn": "Body", "attributes": {"pointSize": 14, "alignment": "center"}},
                        {"name": "Caption", "basedOn": "Body", "attributes": {"pointSize": 8}},
                    ]},
                ],
                "table": [{"name": "Grid", "attributes": {"strokeWeight": 0.5, "strokeColor": "Black"}}],
                "cell": [{"name": "Header cell", "attributes": {"fillColor": "Leaf"}}],
            },
            "stories": [s.json() for s in stories],
            "spreads": [
                {"pages": [{}], "items": [
                    {"uid": 20, "kind": "textFrame", "name": "Title", "bounds": [48, 48, 564, 100], "story": "title"},
                    {"uid": 21, "kind": "textFrame", "name": "Guide 1", "bounds": [48, 110, 564, 430], "story": "guide",
                     "textFrame": {"columns": 2, "gutter": 18}},
                    {"uid": 22, "kind": "graphicFrame", "name": "Picture", "bounds": [48, 560, 300, 744],
                     "children": [{"uid": 23, "kind": "image", "bounds": [48, 560, 300, 744], "link": "cover"}]},
                    {"uid": 24, "kind": "textFrame", "name": "Caption", "bounds": caption_bounds, "story": "caption"},
                    {"uid": 25, "kind": "textFrame", "name": "Pull quote", "bounds": quote_bounds, "story": "quote"},
                ]},
                {"pages": [{}], "items": [
                    {"uid": 30, "kind": "textFrame", "name": "Guide 2", "bounds": [48, 48, 564, 560], "story": "guide"},
                    {"uid": 31, "kind": "textFrame", "name": "Sidebar", "bounds": [48, 600, 564, 744], "story": "sidebar"},
                ]},
                {"pages": [{}], "items": [
                    {"uid": 40, "kind": "textFrame", "name": "Recipes 1", "bounds": [48, 48, 300, 400], "story": "recipes"},
                    {"uid": 41, "kind": "textFrame", "name": "Recipes 2", "bounds": [312, 48, 564, 400], "story": "recipes"},
                ]},
            ],
            "links": [{"id": "cover", "path": "../images/cover-rgb.png", "size": 5275}],
        }
        os.makedirs(OUT, exist_ok=True)
        name = "garden-clean.qdoc" if clean else "garden.qdoc"
        with open(os.path.join(OUT, name), "w", encoding="utf-8") as f:
            json.dump(doc, f, indent=1, ensure_ascii=False)
            f.write("\n")
        print("wrote", os.path.join("examples", "text", name))


if __name__ == "__main__":
    main()
