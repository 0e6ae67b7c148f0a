#!/usr/bin/env python3
"""The layer check on copies of the tree, each with one include or link planted."""

import pathlib
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

ROOT = pathlib.Path(__file__).resolve().parents[2]

# (what is planted, file below src/, the line planted after the file's first line, the fault
# printed, or None when the tree still passes)
PLANTED = [
    ("a GL header in the textures", "graphics/Texture.cpp", '#include "graphics/gl/PainterOGL.h"',
     'src/graphics/Texture.cpp:2: graphics may not include "graphics/gl/PainterOGL.h" '
     "(the backend graphics/gl is included only by app and src/graphics/Graphics.cpp)"),
    ("a GL header in the painter factory", "graphics/Graphics.cpp", '#include "graphics/gl/PainterOGL.h"', None),
    ("the SDL window in the mouse", "platform/Mouse.cpp", '#include "platform/sdl/SDLWindow.h"',
     'src/platform/Mouse.cpp:2: platform may not include "platform/sdl/SDLWindow.h" '
     "(the backend platform/sdl is included only by app)"),
    ("the OpenAL driver in the manager", "sound/SoundManager.cpp", '#include "sound/al/AlSoundDriver.h"',
     'src/sound/SoundManager.cpp:2: sound may not include "sound/al/AlSoundDriver.h" '
     "(the backend sound/al is included only by app)"),
    ("the null driver beside the OpenAL one", "sound/al/AlSoundDriver.cpp", '#include "sound/null/NullSoundDriver.h"',
     'src/sound/al/AlSoundDriver.cpp:2: sound/al may not include "sound/null/NullSoundDriver.h" '
     "(the backend sound/null is included only by app)"),
    ("the script engine in the sound", "sound/SoundSource.cpp", '#include "script/LuaInterface.h"',
     'src/sound/SoundSource.cpp:2: sound may not include "script/LuaInterface.h" (script is not below sound)'),
    ("a backend picked by the program", "app/main.cpp", '#include "platform/null/NullWindow.h"', None),
]

# (what is widened, file of the copy, its text, the text instead, the fault printed after the
# file's name and line)
UNNEEDED = [
    ("a row on a folder it never includes", "scripts/check-layers.py", '"sound": Layer(on=["foundation"]',
     '"sound": Layer(on=["script"]',
     "sound builds on script, but none of its files includes it"),
    ("a link to a library it never includes", "src/CMakeLists.txt", "qrv_library(particles PUBLIC qrv_graphics)",
     "qrv_library(particles PUBLIC qrv_graphics qrv_platform)",
     "qrv_particles links qrv_platform, but src/particles includes nothing of it"),
]


def check(tree):
    result = subprocess.run([sys.executable, str(tree / "scripts" / "check-layers.py")], capture_output=True, text=True)
    return result.returncode, result.stdout.splitlines()


class CheckLayersTest(unittest.TestCase):
    def setUp(self):
        self.scratch = tempfile.TemporaryDirectory()
        self.tree = pathlib.Path(self.scratch.name)
        shutil.copytree(ROOT / "src", self.tree / "src")
        (self.tree / "scripts").mkdir()
        shutil.copy(ROOT / "scripts" / "check-layers.py", self.tree / "scripts")

    def tearDown(self):
        self.scratch.cleanup()

    def plant(self, path, line):
        file = self.tree / "src" / path
        lines = file.read_text().splitlines(keepends=True)
        file.write_text(lines[0] + line + "\n" + "".join(lines[1:]))

    def test_the_tree_as_it_stands_passes(self):
        self.assertEqual(check(self.tree), (0, []))

    def test_a_planted_include_is_named_by_file_and_line(self):
        for name, path, line, fault in PLANTED:
            with self.subTest(name):
                original = (self.tree / "src" / path).read_text()
                self.plant(path, line)
                code, printed = check(self.tree)
                (self.tree / "src" / path).write_text(original)
                self.assertEqual((code, printed), (1, [fault]) if fault else (0, []))

    def test_a_row_or_link_the_includes_do_not_need_is_named(self):
        for name, path, old, new, fault in UNNEEDED:
            with self.subTest(name):
                file = self.tree / path
                original = file.read_text()
                self.assertIn(old, original)
                file.write_text(original.replace(old, new, 1))
                code, printed = check(self.tree)
                file.write_text(original)
                self.assertEqual(code, 1)
                self.assertEqual(len(printed), 1, printed)
                self.assertRegex(printed[0], "^" + re.escape(path) + r"(:\d+)?: " + re.escape(fault) + "$")


if __name__ == "__main__":
    unittest.main()
