#!/usr/bin/env python3
"""Paints the pictures whose captions are drawn into them, in English (the
authoring language, assets/captions/) and in Chinese (the Chinese picture set
the language manager loads, in its four packaged folders), and writes the
language manager's template. With --check it also lists every text our
screens show that has no row in the translation table
(src/frontend/LanguageConfig.cpp) and no reason to stay as it is.

The files it writes are committed; change the tables here and run it again
rather than editing the pictures:

    python3 scripts/make_chinese_pictures.py            # writes into assets/
    python3 scripts/make_chinese_pictures.py --check    # fails when stale or a text has no row

The captions are drawn with WenQuanYi Micro Hei (fonts-wqy-microhei) through
Pillow (python3-pil), the same font the interface uses.
"""

import argparse
import glob
import io
import json
import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.join(HERE, "..")
ASSETS = os.path.join(ROOT, "assets")
FONT = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc"
TABLE = os.path.join(ROOT, "src", "frontend", "LanguageConfig.cpp")

try:
    from PIL import Image, ImageDraw, ImageFont
except ImportError:  # Debian's Pillow belongs to Debian's Python; a Python of one's own may lack it
    if os.path.exists("/usr/bin/python3") and os.path.realpath(sys.executable) != os.path.realpath("/usr/bin/python3"):
        os.execv("/usr/bin/python3", ["/usr/bin/python3"] + sys.argv)
    sys.exit("make_chinese_pictures: Pillow is missing; install python3-pil (scripts/install-deps.sh)")

# The four folders of the Chinese set, in the order the language manager loads them. Only the
# last one is searched when a screen swaps its pictures; the others are reached by name from the
# scene (ItemTransalte's trancsprite).
TEXTURES, LEVEL_ICONS, UI, UI_LAST = ("chinese/Textures", "chinese/Textures/LevelIcon", "chinese/UI 2.0",
                                      "chinese/UI 2.0/2.0")
ENGLISH = "captions"

GOLD = (255, 204, 51, 255)
INK = (40, 28, 16, 255)
PANEL = (46, 58, 92, 255)
EDGE = (230, 180, 70, 255)

# name: (size, English caption, Chinese caption, Chinese folders)
TITLE = ((640, 160), "Castle Battle", "城堡之战", 64, 84)
PICTURES = {
    # The game's title over the start-up screen; the Chinese copy in the folder screens search.
    "title": (TITLE, [UI_LAST, TEXTURES]),
    # Button labels.
    "fight": (((256, 80), "FIGHT!", "战斗！", 40, 44), [UI_LAST]),
    "victory": (((384, 96), "Victory!", "胜利！", 52, 56), [UI_LAST]),
    "defeat": (((384, 96), "Defeat", "失败", 52, 56), [UI_LAST]),
    "next": (((256, 80), "Next", "下一个", 40, 40), [UI]),
    "main-menu": (((256, 80), "Main menu", "主菜单", 34, 40), [UI]),
    # A picture of the first folder only: a screen that shows it keeps the English one.
    "loading": (((320, 80), "Loading...", "加载中...", 40, 40), [TEXTURES]),
}
LEVEL_ICON_COUNT = 8  # "level1" to "level8": a badge with the level's caption


def font(size):
    return ImageFont.truetype(FONT, size)


def caption_picture(size, caption, px, panel=True):
    """A rounded panel with a gold caption and a dark outline, centred."""
    w, h = size
    img = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    if panel:
        d.rounded_rectangle([2, 2, w - 3, h - 3], radius=min(w, h) // 5, fill=PANEL, outline=EDGE, width=4)
    f = font(px)
    box = d.textbbox((0, 0), caption, font=f, stroke_width=3)
    tw, th = box[2] - box[0], box[3] - box[1]
    while tw > w - 16 and px > 10:  # the caption always fits its picture
        px -= 2
        f = font(px)
        box = d.textbbox((0, 0), caption, font=f, stroke_width=3)
        tw, th = box[2] - box[0], box[3] - box[1]
    d.text(((w - tw) / 2 - box[0], (h - th) / 2 - box[1]), caption, font=f, fill=GOLD, stroke_width=3,
           stroke_fill=INK)
    return img


def level_icon(n, chinese):
    return caption_picture((128, 128), ("第%d关" % n) if chinese else ("Level %d" % n), 30 if chinese else 26)


def png_bytes(img):
    out = io.BytesIO()
    img.save(out, format="PNG", optimize=True)
    return out.getvalue()


def all_pictures():
    files = {}
    for name, ((size, english, chinese, en_px, zh_px), folders) in PICTURES.items():
        files["%s/%s.png" % (ENGLISH, name)] = caption_picture(size, english, en_px)
        for folder in folders:
            files["%s/%s.png" % (folder, name)] = caption_picture(size, chinese, zh_px)
    for n in range(1, LEVEL_ICON_COUNT + 1):
        files["%s/level%d.png" % (ENGLISH, n)] = level_icon(n, False)
        files["%s/level%d.png" % (LEVEL_ICONS, n)] = level_icon(n, True)
    return {rel: png_bytes(img) for rel, img in files.items()}


def language_manager():
    """The language manager's template: screens authored in English, the interface font."""
    return {"name": "LanguageManager", "components": [
        {"type": "LanguageManager", "isChinese": False, "font": "", "printTextArrr": False}]}


# ---------------------------------------------------------------------------
# The texts our screens show, against the table
# ---------------------------------------------------------------------------

# Shown as they are in both languages: numbers and counts, symbols, the language names of the
# language choice, and what the players' and the developers' own panels say.
KEEP = re.compile(r"^[\s\d%/:+\-.,x<>?!↑↓←→↔]*$|^(v|x|X|II|AD)$")
NAMES = {"中文", "English"}
# Panels that are not game screens: the channel SDK's test panel (a developer tool).
DEVELOPER_FILES = {"scenes/addemo.json"}


def table_rows():
    text = open(TABLE, encoding="utf-8").read()
    rows = re.findall(r'Row\{"1\.0", "((?:[^"\\]|\\.)*)", "((?:[^"\\]|\\.)*)"\}', text)
    unescape = lambda s: s.replace("\\n", "\n").replace('\\"', '"').replace("\\\\", "\\")
    return [(unescape(c), unescape(e)) for c, e in rows]


def shown_texts():
    """(text, where) for every text a scene or template shows: texts, dropdown options, tips and
    loading hints."""
    found = []

    def walk(node, where):
        if isinstance(node, dict):
            kind = node.get("type")
            if kind == "Text" and node.get("text"):
                found.append((node["text"], where))
            elif kind == "Dropdown":
                found.extend((o["text"], where) for o in node.get("options", []) if o.get("text"))
            elif kind == "TipsManager":
                found.extend((t, where) for t in node.get("tips", []))
            elif kind == "LevelManager":
                found.extend((t, where) for t in node.get("loadingHints", []))
            for v in node.values():
                walk(v, where)
        elif isinstance(node, list):
            for v in node:
                walk(v, where)

    for path in sorted(glob.glob(os.path.join(ASSETS, "**", "*.json"), recursive=True)):
        rel = os.path.relpath(path, ASSETS).replace(os.sep, "/")
        if rel in DEVELOPER_FILES:
            continue
        walk(json.load(open(path, encoding="utf-8")), rel)
    return found


def untranslated():
    rows = table_rows()
    english = {e for _, e in rows}
    chinese = {c for c, _ in rows}
    missing = {}
    for text, where in shown_texts():
        if text in english or KEEP.match(text) or text in NAMES:
            continue
        if re.search(r"[\u4e00-\u9fff]", text) and not re.search(r"[A-Za-z]", text):
            continue  # authored in Chinese already (the game's own Chinese texts)
        if text in chinese:
            continue
        missing.setdefault(text, where)
    return missing, len(rows)


# ---------------------------------------------------------------------------
# Output
# ---------------------------------------------------------------------------


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--check", action="store_true", help="only check the files and the table")
    args = ap.parse_args()
    files = {rel: data for rel, data in all_pictures().items()}
    files["templates/language-manager.json"] = (json.dumps(language_manager(), indent=1, ensure_ascii=False)
                                                + "\n").encode("utf-8")
    stale = []
    for rel, data in sorted(files.items()):
        path = os.path.join(ASSETS, rel)
        old = open(path, "rb").read() if os.path.exists(path) else None
        if old == data:
            continue
        stale.append(rel)
        if not args.check:
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "wb") as f:
                f.write(data)
    # The picture folders hold only what this script paints.
    for folder in [ENGLISH, TEXTURES, LEVEL_ICONS, UI, UI_LAST]:
        for path in sorted(glob.glob(os.path.join(ASSETS, folder, "*.png"))):
            rel = os.path.relpath(path, ASSETS).replace(os.sep, "/")
            if rel not in files:
                stale.append(rel)
                if not args.check:
                    os.remove(path)
    status = 0
    if args.check and stale:
        print("pictures are out of date (run scripts/make_chinese_pictures.py): %s" % ", ".join(stale),
              file=sys.stderr)
        status = 1
    elif not args.check:
        print("wrote %d file(s)" % len(stale))
    missing, count = untranslated()
    if missing:
        print("%d shown text(s) have no row in %s (add one, or a reason to keep them here):" %
              (len(missing), os.path.relpath(TABLE, ROOT)), file=sys.stderr)
        for text, where in sorted(missing.items()):
            print("  %r in %s" % (text, where), file=sys.stderr)
        status = 1
    return status


if __name__ == "__main__":
    sys.exit(main())
