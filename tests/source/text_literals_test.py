#!/usr/bin/env python3
"""Every text the user reads comes from the tables in res/: program code
elsewhere holds no string literal with a byte outside ASCII, except the
file-format texts listed below (what the engines' pages, the settings file and
the history file hold, which no translation may change).

    tests/source/text_literals_test.py <source root>
"""
import pathlib
import sys

PROGRAM_FOLDERS = ("app", "run", "items", "search", "platform")

# (file, literal): each one a text of a format outside the program.
ALLOWED = {
    # The engines' result pages: the markers the entries and totals are found by.
    ("search/entry_scan.cpp", "<h2>ウェブ</h2>"),
    ("search/entry_scan.cpp", "<h2 class=hd>検索結果</h2>"),
    # The host a first entry is compared with: no page holds it, no one sees it.
    ("search/entry_scan.cpp", "１回目にhitしないように入れた"),
    ("search/total_hits.cpp", "で検索した結果"),
    ("search/no_results_page.cpp", "に一致するウェブページは見つかりませんでした"),
    ("search/no_results_page.cpp", "に一致する情報は見つかりませんでした"),
    ("search/total_hits.cpp", "の検索結果"),
    # The settings file's sections, keys and the automatic run's results.
    ("app/settings.cpp", "実行"),
    ("app/settings.cpp", "詳細"),
    ("app/settings.cpp", "方法"),
    ("app/settings.cpp", "時"),
    ("app/settings.cpp", "分"),
    ("app/settings.cpp", "タスクトレイ"),
    ("app/settings.cpp", "検索"),
    ("app/settings.cpp", "検索範囲"),
    ("app/settings.cpp", "項目間隔"),
    ("app/settings.cpp", "主画面"),
    ("app/settings.cpp", "推移画面"),
    ("app/settings.cpp", "自動実行日"),
    ("app/settings.cpp", "自動実行結果"),
    ("app/settings.cpp", "変動通知幅"),
    ("app/settings.cpp", "競合"),
    ("app/settings.cpp", "一覧の並び"),
    ("app/settings.cpp", "正常"),
    ("app/settings.cpp", "エラー"),
    ("app/settings.cpp", "停止"),
    ("search/source_settings.cpp", "検索元"),
    ("search/source_settings.cpp", "標準"),
    ("search/source_settings.cpp", "打ち切り"),
    ("search/source_settings.cpp", "月上限"),
    # The history file: its header and the values of its state and rank columns.
    ("search/rank_history.cpp",
     "日時,管理No.,項目名,検索URL,キーワード1,キーワード2,キーワード3,エンジン,検索総数,順位,状態,調べた件数"),
    ("search/rank_history.cpp", "正常"),
    # The competitors file's header line.
    ("search/competitor_history.cpp", "日時,管理No.,エンジン,調べた件数,競合1,順位1,競合2,順位2,競合3,順位3,競合4,順位4,競合5,順位5,競合6,順位6,競合7,順位7,競合8,順位8,競合9,順位9,競合10,順位10"),
    # The usage file's header line.
    ("search/service_usage.cpp", "年月,サービス,回数"),
    # The item CSV file's header line.
    ("items/item_csv.cpp", "項目名,検索URL,キーワード1,キーワード2,キーワード3"),
    ("search/rank_history.cpp", "エラー"),
}


def string_literals(text):
    """The string literals of C++ source, comments skipped: (line, body)."""
    i, line, n = 0, 1, len(text)
    while i < n:
        c = text[i]
        if c == "\n":
            line += 1
            i += 1
        elif text.startswith("//", i):
            end = text.find("\n", i)
            i = n if end < 0 else end
        elif text.startswith("/*", i):
            end = text.find("*/", i + 2)
            end = n if end < 0 else end + 2
            line += text.count("\n", i, end)
            i = end
        elif c == "R" and text.startswith('R"', i) and (i == 0 or not (text[i - 1].isalnum() or text[i - 1] == "_")):
            open_end = text.find("(", i + 2)
            delimiter = ")" + text[i + 2:open_end] + '"'
            end = text.find(delimiter, open_end)
            end = n if end < 0 else end
            yield line, text[open_end + 1:end]
            line += text.count("\n", i, end)
            i = end + len(delimiter)
        elif c == '"' or c == "'":
            j = i + 1
            body = []
            while j < n and text[j] != c and text[j] != "\n":
                if text[j] == "\\" and j + 1 < n:
                    body.append(text[j:j + 2])
                    j += 2
                else:
                    body.append(text[j])
                    j += 1
            if c == '"':
                yield line, "".join(body).replace("\\n", "\n")
            i = j + 1
        elif c.isalnum() or c == "_":
            # A number's digit separator (1'000) is no character literal.
            j = i
            while j < n and (text[j].isalnum() or text[j] in "_'"):
                j += 1
            i = j
        else:
            i += 1


def main():
    root = pathlib.Path(sys.argv[1])
    found = []
    for folder in PROGRAM_FOLDERS:
        for path in sorted((root / folder).rglob("*")):
            if path.suffix not in (".cpp", ".h"):
                continue
            name = path.relative_to(root).as_posix()
            for line, body in string_literals(path.read_text(encoding="utf-8")):
                if body.isascii() or (name, body) in ALLOWED:
                    continue
                found.append(f"{name}:{line}: \"{body}\"")
    for entry in found:
        print(entry)
    if found:
        print(f"{len(found)} text(s) outside res/: give each an entry in a table there")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
