#!/usr/bin/python3
"""Each guide the packages ship holds its own readers' and its own platform's
words: the traders' guide of a platform says nothing of the other platform
nor of what administrators do, the administrators' file holds the command
line for that platform, and every guide says what to send when something
goes wrong and to whom, never pointing at a place its reader cannot reach.

The guides are made from README.md by packaging/make-guide.py, as the
packages make them.

Usage: guide_test.py README MAKE_GUIDE
"""
import os
import re
import subprocess
import sys
import tempfile
import unittest

README, MAKE_GUIDE = sys.argv[1:3]

# What a reader cannot reach or act on, in any guide.
NOWHERE = ["问题跟踪", "tracker", "issue", "github", "@"]
# What only administrators need.
ADMIN_ONLY = ["PowerShell", "Intune", "退出码", "Exit status", "exit status", "--check", "--json",
              "--if-terminal-running", "Ansible", "errorlevel"]
WINDOWS_ONLY = ["\\", ".exe", "C:", "HKEY_", "PowerShell", "Explorer", "压缩包", "the zip"]
LINUX_ONLY = ["Wine", "wine", "Debian", "/usr/", "~/", "man tarnwick", "apt", ".deb", "$WINEPREFIX"]
REPORT = {"zh": "报告问题", "en": "Reporting a problem"}
ADMIN_FILE = {"zh": "管理员说明.txt", "en": "ADMINISTRATORS.txt"}

# lang, platform, reader, what it must hold, what it must not.
CASES = [
    ("zh", "windows", "traders", ["Tarnwick", "使用说明", "第一次使用", "标题栏", "tarnwick.exe", "管理员说明.txt"],
     ADMIN_ONLY + LINUX_ONLY),
    ("en", "windows", "traders", ["user guide", "First use", "caption", "tarnwick.exe", "ADMINISTRATORS.txt"],
     ADMIN_ONLY + LINUX_ONLY),
    ("zh", "linux", "traders", ["使用说明", "第一次使用", "tarnwick --folder", "~/.wine/drive_c", "man tarnwick",
                                "管理员说明.txt"],
     ADMIN_ONLY + WINDOWS_ONLY),
    ("en", "linux", "traders", ["user guide", "First use", "tarnwick --folder", "~/.wine/drive_c", "man tarnwick",
                                "ADMINISTRATORS.txt"],
     ADMIN_ONLY + WINDOWS_ONLY),
    ("zh", "windows", "admin", ["管理员说明", "tarnwick-cli.exe", "PowerShell", "Intune", "退出码", "--check",
                                "--if-terminal-running", "tarnwick-cli.schema.json", "list --json"],
     LINUX_ONLY + ["使用说明.txt", "ansible/"]),
    ("en", "windows", "admin", ["for administrators", "tarnwick-cli.exe", "PowerShell", "Intune", "Exit status",
                                "--check", "--if-terminal-running", "tarnwick-cli.schema.json", "list --json"],
     LINUX_ONLY + ["README.txt", "ansible/"]),
    ("zh", "linux", "admin", ["管理员说明", "tarnwick [选项] list", "退出码", "--check", "--if-terminal-running",
                              "/usr/share/tarnwick/tarnwick-cli.schema.json", "man tarnwick", "list --json"],
     WINDOWS_ONLY + ["ansible/"]),
    ("en", "linux", "admin", ["for administrators", "tarnwick [OPTIONS] list", "Exit status", "--check",
                              "--if-terminal-running", "/usr/share/tarnwick/tarnwick-cli.schema.json",
                              "man tarnwick", "list --json"],
     WINDOWS_ONLY + ["ansible/"]),
]


def make(folder, lang, platform, reader):
    out = os.path.join(folder, "%s-%s-%s.txt" % (lang, platform, reader))
    subprocess.run([sys.executable, MAKE_GUIDE, README, lang, platform, "9.8.7", out, reader], check=True)
    with open(out, "rb") as f:
        data = f.read()
    if platform == "windows":
        data = data.removeprefix(b"\xef\xbb\xbf").replace(b"\r\n", b"\n")
    return data.decode("utf-8")


def holds(text, words):
    """Whether text holds words, a word of Latin letters as a whole word
    ("apt" is not in "adapt")."""
    if re.fullmatch(r"[A-Za-z]+", words):
        return re.search(r"(?<![A-Za-z])%s(?![A-Za-z])" % words, text) is not None
    return words in text


def section(text, heading):
    """The text under a heading, up to the next heading."""
    match = re.search(r"^%s\n-+\n(.*?)(?=^[^\n]+\n-+\n|\Z)" % re.escape(heading), text, re.M | re.S)
    return match.group(1) if match else None


class GuideTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.TemporaryDirectory()
        cls.guides = {(lang, platform, reader): make(cls.folder.name, lang, platform, reader)
                      for lang, platform, reader, _, _ in CASES}

    @classmethod
    def tearDownClass(cls):
        cls.folder.cleanup()

    def test_each_guide_holds_its_readers_words_only(self):
        for lang, platform, reader, must, must_not in CASES:
            text = self.guides[lang, platform, reader]
            with self.subTest(lang=lang, platform=platform, reader=reader):
                for words in must:
                    self.assertTrue(holds(text, words), "no %r" % words)
                for words in must_not + NOWHERE:
                    self.assertFalse(holds(text, words), "holds %r" % words)
                # What marks a code span while the text is wrapped never shows.
                self.assertIsNone(re.search("[\ue000-\uf8ff]", text))

    def test_the_traders_guide_says_what_to_send_and_to_whom(self):
        whom = {"zh": "向你提供本工具的人", "en": "whoever provided the program"}
        what = {"zh": ["标题栏", "提示的原文"], "en": ["caption", "the exact text of the message"]}
        for lang, platform, reader, _, _ in CASES:
            if reader != "traders":
                continue
            with self.subTest(lang=lang, platform=platform):
                report = section(self.guides[lang, platform, reader], REPORT[lang])
                self.assertIsNotNone(report, "no part %s" % REPORT[lang])
                log = "cfg%ssystem%ssimpleconfig%sMarket.xml.tarnwick-log" % ((
                    "\\" if platform == "windows" else "/", ) * 3)
                # The log's path may be wrapped onto the next line whole, not cut.
                self.assertIn(log, report)
                self.assertIn(whom[lang], report)
                for words in what[lang]:
                    self.assertIn(words, report)

    def test_the_administrators_file_holds_the_whole_command_line_part(self):
        # What the traders' guide lost, the administrators' file has: every
        # exit status, the options, and how to pass a report on.
        for lang, platform, reader, _, _ in CASES:
            if reader != "admin":
                continue
            text = self.guides[lang, platform, reader]
            with self.subTest(lang=lang, platform=platform):
                self.assertEqual(re.findall(r"^- ([0-9]) ", text, re.M), list("012345"))
                for option in ("--folder", "--dry-run", "--wait", "--force", "--log", "--bom"):
                    self.assertIn(option, text)
                self.assertIn("Market.xml.tarnwick-log", text)

    def test_the_guides_share_no_paragraph(self):
        # A paragraph in both the traders' guide and the administrators' file
        # is one the split left on the wrong side.
        for lang in ("zh", "en"):
            for platform in ("windows", "linux"):
                with self.subTest(lang=lang, platform=platform):
                    paragraphs = [set(p.strip() for p in self.guides[lang, platform, reader].split("\n\n")[1:]
                                      if len(p.strip()) > 40) for reader in ("traders", "admin")]
                    self.assertEqual(paragraphs[0] & paragraphs[1], set())

    def test_an_unknown_reader_is_refused(self):
        run = subprocess.run([sys.executable, MAKE_GUIDE, README, "zh", "linux", "1", os.devnull, "users"],
                             capture_output=True, text=True)
        self.assertNotEqual(run.returncode, 0)
        self.assertIn("traders or admin", run.stderr)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
