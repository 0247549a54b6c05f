"""What a C++ source file declares at namespace scope, read without a
compiler: the two name checks (check-file-local-names, check-namespace-names)
share it, so both read a file the same way.
"""

import re
from collections import namedtuple

IDENTIFIER = re.compile(r"[A-Za-z_]\w*")
KEYWORDS = {
    "alignas", "auto", "bool", "char", "char16_t", "char32_t", "char8_t", "class", "const", "consteval",
    "constexpr", "constinit", "decltype", "double", "enum", "explicit", "extern", "float", "inline", "int",
    "long", "mutable", "noexcept", "operator", "short", "signed", "static", "struct", "template",
    "thread_local", "typename", "union", "unsigned", "using", "virtual", "void", "volatile", "requires",
}


def number_before(text, i):
    """Whether the quote at i is a digit separator (1'000) rather than the
    start of a character literal (u'x')."""
    start = i
    while start > 0 and (text[start - 1].isalnum() or text[start - 1] in "_."):
        start -= 1
    return start < i and text[start].isdigit()


def strip_comments_and_literals(text):
    """Blanks comments and the insides of string and character literals,
    keeping line breaks so reported line numbers stay right."""
    out = []
    i = 0
    n = len(text)
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            end = text.find("\n", i)
            i = n if end < 0 else end
        elif text.startswith("/*", i):
            end = text.find("*/", i + 2)
            end = n if end < 0 else end + 2
            out.append(re.sub(r"[^\n]", " ", text[i:end]))
            i = end
        elif c == '"' or (c == "'" and not number_before(text, i)):
            raw = re.search(r'(?:u8|[uUL])?R$', text[max(0, i - 3):i]) if c == '"' else None
            if raw:
                delimiter = re.match(r'"([^(\s]*)\(', text[i:])
                close = ")" + (delimiter.group(1) if delimiter else "") + '"'
                end = text.find(close, i + 1)
                end = n if end < 0 else end + len(close)
            else:
                end = i + 1
                while end < n and text[end] != c:
                    end += 2 if text[end] == "\\" else 1
                end += 1
            out.append(c + re.sub(r"[^\n]", " ", text[i + 1:end - 1]) + c)
            i = end
        else:
            out.append(c)
            i += 1
    return "".join(out)


def without_macro_calls(statement):
    """The statement without the macro calls at its start: one without a
    semicolon (Q_LOGGING_CATEGORY(...)) runs into the declaration after it."""
    statement = statement.strip()
    while match := re.match(r"[A-Z][A-Z0-9_]*\s*\(", statement):
        depth = 0
        for index in range(match.end() - 1, len(statement)):
            depth += {"(": 1, ")": -1}.get(statement[index], 0)
            if depth == 0:
                break
        statement = statement[index + 1:].strip()
    return statement


def declared_names(statement):
    """The names a namespace-scope declaration introduces, each with, for a
    type alias, what it stands for."""
    statement = re.sub(r"^\s*template\s*<", "<", statement)
    if statement.startswith("<"):
        depth = 0
        for index, c in enumerate(statement):
            depth += {"<": 1, ">": -1}.get(c, 0)
            if depth == 0:
                statement = statement[index + 1:]
                break
    statement = re.sub(r"\[\[.*?\]\]", " ", statement).strip()
    statement = without_macro_calls(statement)
    if not statement or statement.startswith("#"):
        return []
    match = re.match(r"(?:enum\s+(?:class|struct)\s+|enum\s+|struct\s+|class\s+|union\s+)(\w+)", statement)
    if match:
        return [(match.group(1), None)]
    match = re.match(r"using\s+(\w+)\s*=(.*)", statement, re.DOTALL)
    if match:
        return [(match.group(1), "".join(match.group(2).split()))]
    # A using-declaration brings a name into the scope as an alias would; the
    # same one in several files is harmless.
    match = re.match(r"using\s+(?!namespace\b)((?:\w+\s*::\s*)+(\w+))\s*$", statement)
    if match:
        return [(match.group(2), "".join(match.group(1).split()))]
    if re.match(r"(using|friend|extern\s+\"|static_assert)\b", statement) or "operator" in statement:
        return []
    # A function or variable: the last identifier before its parameter list,
    # initialiser or array bounds, outside any template arguments. A variable
    # declaration may name more after commas (constexpr int a = 1, b = 2).
    declared = []
    depth = 0
    head = []
    in_head = True
    previous = ""
    for c in statement + ",":
        if depth == 0 and c == ",":
            names = [name for name in IDENTIFIER.findall("".join(head)) if name not in KEYWORDS]
            if names:
                declared.append((names[-1], None))
            head = []
            in_head = True
            continue
        if depth == 0 and c in "(={[;":
            in_head = False
        if c in "<({[":
            depth += 1
        elif c in ")}]" or (c == ">" and previous != "-"):
            depth -= 1
        if in_head:
            head.append(c)
        previous = c
    return declared


# Marks an anonymous namespace among a statement's enclosing namespaces; an
# extern "C" block encloses as an empty name.
ANONYMOUS = "(anonymous)"

# One declaration at namespace scope: its text up to its end or its body,
# where the text starts, the namespaces round it (outermost first), and where
# its body's brace is, None for a declaration that ends in a semicolon.
Statement = namedtuple("Statement", "text offset namespaces body")


def read_source(path):
    with open(path, encoding="utf-8", errors="replace") as source:
        return strip_comments_and_literals(source.read())


def line_of(text, offset):
    return text.count("\n", 0, offset) + 1


def namespace_scope_statements(text):
    """Yields every declaration at namespace scope of text, which has had its
    comments and literals blanked, in order."""
    # Each open brace pushes what it opened: a namespace (by name), or anything
    # else (a class, a function body, an initialiser) as None.
    scopes = []
    statement_start = 0
    i = 0
    n = len(text)

    def namespace_scope():
        return all(scope is not None for scope in scopes)

    def statement_at(end, body):
        statement = text[statement_start:end]
        offset = statement_start + len(statement) - len(statement.lstrip())
        return Statement(statement, offset, tuple(scopes), body)

    # Braces and semicolons inside parentheses (a macro's arguments, a call's
    # brace-initialised values, a lambda passed along) open no scope of their
    # own and end no declaration.
    parentheses = 0

    while i < n:
        c = text[i]
        if c in "()" and namespace_scope():
            parentheses = max(0, parentheses + (1 if c == "(" else -1))
        if parentheses and namespace_scope():
            i += 1
            continue
        if c == "#" and text[statement_start:i].strip() == "":
            # A preprocessor line is not part of any declaration.
            end = i
            while True:
                end = text.find("\n", end)
                if end < 0 or text[end - 1] != "\\":
                    break
                end += 1
            i = n if end < 0 else end
            statement_start = i
            continue
        if c == "{":
            statement = text[statement_start:i]
            if namespace_scope():
                head = without_macro_calls(statement)
                opened = re.fullmatch(r"(?:inline\s+)?namespace\s*([\w:]*)", head)
                if opened or re.fullmatch(r'extern\s+"\s*"', head):
                    scopes.append((opened.group(1) or ANONYMOUS) if opened else "")
                    statement_start = i + 1
                    i += 1
                    continue
                yield statement_at(i, i)
            scopes.append(None)
        elif c == "}":
            if scopes:
                scopes.pop()
            if namespace_scope():
                # What the body belonged to is yielded at its opening brace; a
                # declarator after it (struct X {...} x;) starts afresh.
                statement_start = i + 1
        elif c == ";" and namespace_scope():
            yield statement_at(i, None)
            statement_start = i + 1
        i += 1
