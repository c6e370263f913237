#!/usr/bin/env python3
"""Renders every window of the skin in every language to PNG with tools/skin-preview.

    tools/skin-art/render-previews.py [build-folder]     (default: build)

Writes <build-folder>/skin-previews/<window>-<state>-<language>.png:
  main-start, main-licence, main-settings, main-progress, main-finish   (main window)
  message-<kind>                                                         (message box, kinds 2-11)
  splash                                                                 (launch splash, once)
and contact sheets sheet-<name>.png when rsvg-convert is installed.

The preview tool applies a language file's labels and a few control changes. What the installer's
code does beyond that (the licence copied into "license_text" with its layout height, the message
box's icon and texts, the finish page's background, the slide captions painted into the first
slide, the splash frames) is reproduced here, partly by patching a scratch copy of the skin for one
render. Captions are drawn with rsvg-convert as the slide show draws them: bold, centred, from
y 40 in a box 30 pixels in from each side, the first "{n}" a line break.
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET
from xml.sax.saxutils import escape

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
SKIN = os.path.join(ROOT, "skin")

# language, licence layout height (the language table's order; Arabic, index 8, left out)
LANGUAGES = [("english", 1095), ("japanese", 1095), ("chinese", 920), ("spanish", 1165),
             ("german", 1210), ("french", 1135), ("russian", 1150), ("portuguese", 1070),
             ("italiano", 1070), ("chinesetrad", 920)]

HELP, EXCLAMATION = "skin/message_help.png", "skin/message_exclamation.png"
# kind: icon, description key, Yes key, No key (None: hidden)
MESSAGE_KINDS = {
    2: (HELP, "CancelDesText", "YesText", "NoText"),
    3: (HELP, "AppExistDesText", "YesText", "NoText"),
    4: (EXCLAMATION, "PathErrorDesText", "OkButtonText", None),
    6: (EXCLAMATION, "InstallRunTimeOutDesText", "ConfirmText", None),
    7: (EXCLAMATION, "MD5FailDesText", "ConfirmText", None),
    8: (EXCLAMATION, "UrlFailDexText", "ConfirmText", None),
    9: (EXCLAMATION, "InternetFailDesText", "ConfirmText", None),
    10: (EXCLAMATION, "InternetTimeoutDesText", "ConfirmText", None),
    11: (EXCLAMATION, "NoEnoughSpaceDesText", "OkButtonText", None),
}


def language_texts(language):
    """{page: {key: text}} of a language file; the first label of a name wins."""
    tree = ET.parse(os.path.join(SKIN, "language", "language_%s.xml" % language))
    pages = {}
    for page in tree.getroot()[0]:
        texts = pages.setdefault(page.get("name"), {})
        for label in page:
            texts.setdefault(label.get("name"), label.get("text"))
    return pages


def licence_text(language):
    root = ET.parse(os.path.join(SKIN, "License.xml")).getroot()
    for element in root:
        if element.get("name") == "license_" + language:
            return element.get("text")
    return ""


class Renderer:
    def __init__(self, build):
        self.tool = os.path.join(build, "tools", "skin-preview", "skin-preview")
        self.out = os.path.join(build, "skin-previews")
        self.scratch = tempfile.mkdtemp(prefix="skin-previews-")
        os.makedirs(self.out, exist_ok=True)
        if not os.access(self.tool, os.X_OK):
            sys.exit("render-previews: build the skin-preview target first (%s)" % self.tool)
        self.failures = 0

    def patched_skin(self, tag, edits):
        """A scratch copy of the skin with (file, pattern, replacement) edits applied."""
        folder = os.path.join(self.scratch, tag)
        if not os.path.isdir(folder):
            shutil.copytree(SKIN, folder, ignore=shutil.ignore_patterns("art", "*.svg"))
            for name, pattern, replacement in edits:
                path = os.path.join(folder, name)
                with open(path, encoding="utf-8") as f:
                    text = f.read()
                patched = re.sub(pattern, replacement, text, count=1)
                if patched == text:
                    sys.exit("render-previews: %s: pattern %r not found" % (name, pattern))
                with open(path, "w", encoding="utf-8") as f:
                    f.write(patched)
        return folder

    def render(self, name, skin, markup, args):
        target = os.path.join(self.out, name + ".png")
        command = [self.tool, "--skin", skin, "--markup", markup, "--out", target] + args
        result = subprocess.run(command, capture_output=True, text=True)
        if result.returncode != 0:
            self.failures += 1
            print("render-previews: %s failed: %s" % (name, result.stderr.strip()), file=sys.stderr)
        return target

    def main_window(self, language, height):
        texts = language_texts(language)["install_page"]
        skin = self.patched_skin("main-" + language, [
            ("InstallCustom.xml", r'name="license_text_layout" height="\d+"',
             'name="license_text_layout" height="%d"' % height)])
        finish = self.patched_skin("finish", [
            ("InstallMainWnd.xml", r'name="backgroudlayout" height="360" bkimage="[^"]*"',
             'name="backgroudlayout" height="360" bkimage="skin/backgroud_complete.png"')])
        index = [l for l, _ in LANGUAGES].index(language)
        common = ["--language", "language/language_%s.xml" % language,
                  "--select", "language_combox=%d" % (index if index < 8 else index + 1),
                  "--set", "install_file_path_edit=/opt/Copperleaf Salvage",
                  "--set", "license_text=" + licence_text(language),
                  "--set", "space_free=" + (texts["space_free"] % 12.5 if texts["space_free"] else ""),
                  "--set", "install_label=" + texts["install_label"] % 45.0]
        states = {
            "main-start": (skin, ["--size", "650x360"]),
            "main-licence": (skin, ["--size", "650x560"]),
            "main-settings": (skin, ["--size", "650x560", "--tab", "set_layout=1"]),
            "main-finish": (finish, ["--size", "650x360", "--tab", "page_layout=1"]),
        }
        for state, (folder, extra) in states.items():
            self.render("%s-%s" % (state, language), folder, "InstallMainWnd.xml", common + extra)
        self.progress_page(language, common)

    def captioned_slide(self, folder, caption):
        """Paints `caption` into the scratch skin's first slide; False without rsvg-convert."""
        if shutil.which("rsvg-convert") is None:
            return False
        lines = caption.replace("{n}", "\n", 1).split("\n")
        spans = "".join('<tspan x="325" dy="%s">%s</tspan>' % ("0" if i == 0 else "1.35em", escape(line))
                        for i, line in enumerate(lines))
        svg = ('<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" '
               'width="650" height="300"><image width="650" height="300" xlink:href="1.png"/>'
               '<text x="325" y="56" text-anchor="middle" font-family="Tahoma, Noto Sans, '
               'Noto Sans CJK JP" font-weight="bold" font-size="15" fill="#4A4A4A">%s</text></svg>'
               % spans)
        anima = os.path.join(folder, "skin", "anima")
        with open(os.path.join(anima, "caption.svg"), "w", encoding="utf-8") as f:
            f.write(svg)
        subprocess.run(["rsvg-convert", "caption.svg", "-o", "captioned.png"], cwd=anima, check=True)
        return True

    def progress_page(self, language, common):
        texts = language_texts(language)["install_page"]
        folder = self.patched_skin("progress-" + language, [
            ("InstallRunning.xml", r'value="0"', 'value="45"')])
        if self.captioned_slide(folder, texts["anima_text_1"]):
            path = os.path.join(folder, "InstallRunning.xml")
            with open(path, encoding="utf-8") as f:
                text = f.read()
            with open(path, "w", encoding="utf-8") as f:
                f.write(text.replace("skin/anima/1.png", "skin/anima/captioned.png"))
        self.render("main-progress-%s" % language, folder, "InstallMainWnd.xml",
                    common + ["--size", "650x360", "--tab", "main_tablayout=1"])

    def message_boxes(self, language):
        texts = language_texts(language)["message_page"]
        for kind, (icon, describe, yes, no) in MESSAGE_KINDS.items():
            skin = self.patched_skin("message-" + os.path.basename(icon), [
                ("MessageBox.xml", r'name="iconimage"', 'name="iconimage" bkimage="%s"' % icon)])
            args = ["--set", "msg_describe=" + texts.get(describe, ""),
                    "--set", "btn_yes=" + texts.get(yes, "")]
            args += ["--set", "btn_no=" + texts.get(no, "")] if no else ["--hide", "btn_no"]
            self.render("message-%d-%s" % (kind, language), skin, "MessageBox.xml", args)

    def splash(self):
        skin = self.patched_skin("splash", [
            ("transWnd.xml", r'name="outImage" bkimage="[^"]*"',
             'name="outImage" bkimage="skin/light_gif/3.png"'),
            ("transWnd.xml", r'name="foreImage" bkimage="[^"]*"',
             'name="foreImage" bkimage="skin/gif/4.png"')])
        self.render("splash", skin, "transWnd.xml", [])

    def sheets(self):
        """Contact sheets of each state over all languages (needs rsvg-convert)."""
        if shutil.which("rsvg-convert") is None:
            return
        states = [("main-start", 650, 360), ("main-licence", 650, 560),
                  ("main-settings", 650, 560), ("main-progress", 650, 360),
                  ("main-finish", 650, 360)] + [("message-%d" % k, 500, 190) for k in MESSAGE_KINDS]
        for state, w, h in states:
            files = ["%s-%s.png" % (state, language) for language, _ in LANGUAGES]
            cols, gap = 2, 6
            rows = (len(files) + cols - 1) // cols
            parts = ['<svg xmlns="http://www.w3.org/2000/svg" '
                     'xmlns:xlink="http://www.w3.org/1999/xlink" width="%d" height="%d">'
                     % (cols * (w + gap), rows * (h + gap)),
                     '<rect width="100%" height="100%" fill="#3a3a3a"/>']
            for i, name in enumerate(files):
                parts.append('<image x="%d" y="%d" width="%d" height="%d" xlink:href="%s"/>'
                             % ((i % cols) * (w + gap), (i // cols) * (h + gap), w, h, name))
            parts.append("</svg>")
            sheet = os.path.join(self.out, "sheet-%s.svg" % state)
            with open(sheet, "w", encoding="utf-8") as f:
                f.write("\n".join(parts))
            subprocess.run(["rsvg-convert", os.path.basename(sheet), "-o",
                            "sheet-%s.png" % state], cwd=self.out, check=False)
            os.remove(sheet)


def main():
    build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build"))
    renderer = Renderer(build)
    try:
        for language, height in LANGUAGES:
            renderer.main_window(language, height)
            renderer.message_boxes(language)
        renderer.splash()
        renderer.sheets()
    finally:
        shutil.rmtree(renderer.scratch, ignore_errors=True)
    print("render-previews: pictures in %s (%d failed)" % (renderer.out, renderer.failures))
    return 1 if renderer.failures else 0


if __name__ == "__main__":
    sys.exit(main())
