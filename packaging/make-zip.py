#!/usr/bin/env python3
"""Zips a folder so that two builds of one commit give the same bytes: the
files in the order of their names, each with the given time (UTC) and fixed
permissions (programs 755, the rest 644), no folders, no extra fields, and
names in UTF-8 with the flag that tells Windows so (使用说明.txt stays
readable in Explorer).

Usage: make-zip.py OUT SOURCE_DATE_EPOCH FOLDER
"""
import os
import sys
import time
import zipfile


def main():
    out, epoch, folder = sys.argv[1:]
    # A zip's times are DOS times: two-second steps, from 1980 on.
    stamp = time.gmtime(max(int(epoch), 315532800))[:6]
    names = []
    for root, dirs, files in os.walk(folder):
        for name in files:
            names.append(os.path.relpath(os.path.join(root, name), folder).replace(os.sep, "/"))
    names.sort(key=lambda n: n.encode("utf-8"))
    if not names:
        sys.exit("nothing to zip in " + folder)
    with zipfile.ZipFile(out + ".part", "w") as archive:
        for name in names:
            entry = zipfile.ZipInfo(name, date_time=stamp)
            entry.create_system = 3
            entry.external_attr = (0o100755 if name.endswith(".exe") else 0o100644) << 16
            entry.compress_type = zipfile.ZIP_DEFLATED
            with open(os.path.join(folder, name), "rb") as f:
                archive.writestr(entry, f.read(), compresslevel=9)
    os.replace(out + ".part", out)


if __name__ == "__main__":
    main()
