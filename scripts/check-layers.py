#!/usr/bin/env python3
"""The layer table of src/ and its check.

Each folder may include its own headers and those of the folders below it; outside libraries only
where the table names them (SDL only in platform/sdl, GL and GLEW only in graphics/gl, OpenAL only
in sound/al). A backend subfolder sits in the layer of the interface it implements and includes
that interface, never the other way: only app, which picks the backends, includes a backend's
headers, and the files its row names (the painter factory makes the GL painters). The folders a
row builds on are those its files include, and src/CMakeLists.txt links what the includes need
and nothing else: project libraries PUBLIC, outside ones PRIVATE unless a header of the folder
includes them. Every fault is printed as "file:line: what"; the exit status is 1 when there is one.
"""

import pathlib
import re
import sys


class Layer:
    def __init__(self, on=(), outside=(), part_of=None, backend_of=None, made_in=()):
        # the folders this one builds on directly, each included by its files
        self.on = list(on)
        # the outside libraries (names of OUTSIDE) its files may include
        self.outside = set(outside)
        # a subfolder that builds into the library of another folder: below it (stdext), or a
        # backend beside the interface it implements, in the same layer
        self.part_of = part_of or backend_of
        self.backend_of = backend_of
        # of a backend: the files below src/ besides app that make its objects
        self.made_in = set(made_in)


LAYERS = {
    # the Adler-32 checksum is libdeflate's vector one
    "foundation/stdext": Layer(outside=["boost", "boost-chrono", "tinyxml", "libdeflate"], part_of="foundation"),
    # PNG images inflate whole through libdeflate, animation frames in pieces through zlib
    "foundation": Layer(on=["foundation/stdext"], outside=["boost", "boost-thread", "physfs", "zlib", "libdeflate"]),
    "script": Layer(on=["foundation"], outside=["lua"]),
    "net": Layer(on=["script"], outside=["boost", "openssl"]),
    # loads run on the async dispatcher, whose results are Boost futures
    "sound": Layer(on=["foundation"], outside=["boost-thread", "vorbisfile"]),
    "sound/al": Layer(outside=["openal"], backend_of="sound"),
    "sound/null": Layer(backend_of="sound"),
    # the window loads its cursors and icon as images, which sit in foundation
    "platform": Layer(on=["foundation"]),
    "platform/sdl": Layer(outside=["sdl2"], backend_of="platform"),
    "platform/null": Layer(backend_of="platform"),
    # graphics asks the window for the display size
    "graphics": Layer(on=["platform"]),
    # graphics/GraphicsDriver.h is the driver the other graphics files use; only the painter
    # factory makes a GL object
    "graphics/gl": Layer(outside=["opengl", "glew"], backend_of="graphics", made_in=["graphics/Graphics.cpp"]),
    "particles": Layer(on=["graphics"]),
    "ui": Layer(on=["net", "particles", "sound"]),
    # assets and world need no widgets
    "game/assets": Layer(on=["graphics", "script"], outside=["tinyxml"]),
    # the minimap file keeps its blocks deflated; creatures, spawns and houses are XML files
    "game/world": Layer(on=["game/assets"], outside=["zlib", "tinyxml"]),
    # the session tells the server's closing of the connection from other errors by Asio's code
    "game/session": Layer(on=["game/world", "ui", "net"], outside=["boost"]),
    # the map view draws the world; the light view sits in assets, which draw into it
    "game/render": Layer(on=["game/world"]),
    # the game's widgets: the map widget draws the map view, the others the world
    "game/widgets": Layer(on=["game/render", "ui"]),
    # the presence client needs the log and the clock, nothing of the script engine
    "presence": Layer(on=["foundation"]),
    "api/framework": Layer(on=["ui"]),
    # the game's bindings use the framework's binding adapters
    "api/game": Layer(on=["game/session", "game/widgets", "api/framework", "presence"]),
    # the program picks the backends and installs every hook
    "app": Layer(on=["api/framework", "api/game"]),
}

# name: (include prefixes, the CMake target that provides them); the longest prefix decides
OUTSIDE = {
    "boost": (["boost/"], "Boost::headers"),
    "boost-thread": (["boost/thread"], "Boost::thread"),
    "boost-chrono": (["boost/chrono"], "Boost::chrono"),
    "physfs": (["physfs.h"], "PkgConfig::PHYSFS"),
    "tinyxml": (["tinyxml.h", "tinystr.h"], "PkgConfig::TINYXML"),
    "zlib": (["zlib.h", "zconf.h"], "ZLIB::ZLIB"),
    "libdeflate": (["libdeflate.h"], "PkgConfig::LIBDEFLATE"),
    "lua": (["lua.hpp", "lua.h", "lualib.h", "lauxlib.h", "luaconf.h", "lua-bit32.h"], "qrv_lua"),
    "openssl": (["openssl/"], "OpenSSL::Crypto"),
    "sdl2": (["SDL.h", "SDL_", "SDL2/"], "SDL2::SDL2"),
    "opengl": (["GL/"], "OpenGL::GL"),
    "glew": (["GL/glew.h", "GL/glxew.h"], "GLEW::GLEW"),
    "openal": (["AL/"], "OpenAL::OpenAL"),
    "vorbisfile": (["vorbis/", "ogg/"], "PkgConfig::VORBISFILE"),
    # the image tests' oracle, never part of the program
    "libpng": (["png.h", "pngconf.h"], None),
}

# links of the system that no header names
SYSTEM_LINKS = {"Threads::Threads", "${CMAKE_DL_LIBS}"}

# file: (outside library, why it is still there)
EXCEPTIONS = {}

ROOT = pathlib.Path(__file__).resolve().parent.parent
SOURCES = (".h", ".hpp", ".cpp")
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')


def library_of(folder):
    return LAYERS[folder].part_of or folder


def layer_of(folder):
    """A backend shares the layer of the interface it implements."""
    return LAYERS[folder].backend_of or folder


def target_name(library):
    return "qrv_" + library.replace("/", "_")


def row_of(path):
    """The table folder of a path below src/ (the longest that holds it), or None."""
    parts = pathlib.PurePosixPath(path).parts[:-1]
    for length in range(len(parts), 0, -1):
        folder = "/".join(parts[:length])
        if folder in LAYERS:
            return folder
    return None


def outside_of(header):
    best = None
    for name, (prefixes, _) in OUTSIDE.items():
        for prefix in prefixes:
            if header.startswith(prefix) and (best is None or len(prefix) > len(best[1])):
                best = (name, prefix)
    return best[0] if best else None


def closure(start, edges):
    seen, todo = set(), list(edges(start))
    while todo:
        node = todo.pop()
        if node not in seen:
            seen.add(node)
            todo.extend(edges(node))
    return seen


def below(folder):
    """The layers below a folder's layer."""
    return closure(layer_of(folder), lambda f: LAYERS[f].on)


def check_table(faults):
    for folder, layer in LAYERS.items():
        for other in layer.on:
            if other not in LAYERS:
                faults.append(f"scripts/check-layers.py: {folder} builds on {other}, which is no folder of the table")
        if folder in below(folder):
            faults.append(f"scripts/check-layers.py: {folder} builds on itself through {', '.join(layer.on)}")
        if layer.part_of and layer.part_of not in LAYERS:
            faults.append(f"scripts/check-layers.py: {folder} is part of {layer.part_of}, which is no folder")
        if layer.backend_of and layer.on:
            faults.append(f"scripts/check-layers.py: the backend {folder} sits in the layer of {layer.backend_of}")
        for name in layer.outside:
            if name not in OUTSIDE:
                faults.append(f"scripts/check-layers.py: {folder} may include {name}, which is no outside library")
        if layer.made_in and not layer.backend_of:
            faults.append(f"scripts/check-layers.py: {folder} names files that make it, but it is no backend")
        for path in sorted(layer.made_in):
            if row_of(path) != layer.backend_of or not (ROOT / "src" / path).is_file():
                faults.append(f"scripts/check-layers.py: {folder} is made in src/{path}, which is no file of {layer.backend_of}")


def check_includes(faults):
    """Checks every include; returns per library what its files include (the project folders and,
    for each outside library, whether a header includes it), and per folder of the table with
    files the folders they include."""
    uses = {}
    row_uses = {}
    exceptions_used = set()
    for file in sorted((ROOT / "src").rglob("*")):
        if file.suffix not in SOURCES or not file.is_file():
            continue
        path = file.relative_to(ROOT / "src").as_posix()
        shown = "src/" + path
        folder = row_of(path)
        if folder is None:
            faults.append(f"{shown}: its folder is not in the layer table (scripts/check-layers.py)")
            continue
        library = library_of(folder)
        folders, outside = uses.setdefault(library, (set(), {}))
        row_folders = row_uses.setdefault(folder, set())
        allowed = below(folder) | {layer_of(folder)}
        for number, line in enumerate(file.read_text(errors="replace").splitlines(), 1):
            match = INCLUDE.match(line)
            if not match:
                continue
            kind, header = match.groups()
            where = f"{shown}:{number}"
            if kind == '"':
                if not (ROOT / "src" / header).is_file():
                    faults.append(f'{where}: "{header}" is no header written from src/')
                    continue
                target = row_of(header)
                if target is None or layer_of(target) not in allowed:
                    faults.append(f'{where}: {folder} may not include "{header}" ({target} is not below {folder})')
                    continue
                if LAYERS[target].backend_of and target != folder and folder != "app" and path not in LAYERS[target].made_in:
                    makers = "".join(f" and src/{made}" for made in sorted(LAYERS[target].made_in))
                    faults.append(
                        f'{where}: {folder} may not include "{header}" (the backend {target} is included only by app{makers})'
                    )
                    continue
                folders.add(target)
                row_folders.add(target)
                continue
            name = outside_of(header)
            if name is None:
                continue
            if name not in LAYERS[folder].outside:
                exception = EXCEPTIONS.get(shown)
                if exception and exception[0] == name:
                    exceptions_used.add(shown)
                else:
                    faults.append(f"{where}: {folder} may not include <{header}> ({name} is not among its libraries)")
                    continue
            outside[name] = outside.get(name, False) or file.suffix != ".cpp"
    for shown in sorted(set(EXCEPTIONS) - exceptions_used):
        faults.append(f"scripts/check-layers.py: the exception for {shown} is no longer needed")
    return uses, row_uses


def check_rows(row_uses, faults):
    """Each folder a row builds on is one its files include, unless that folder has no files yet."""
    for folder, included in sorted(row_uses.items()):
        used = included | {library_of(target) for target in included}
        for other in LAYERS[folder].on:
            if other in row_uses and other not in used:
                faults.append(f"scripts/check-layers.py: {folder} builds on {other}, but none of its files includes it")


def parse_cmake(faults):
    """The qrv_library calls of src/CMakeLists.txt: library -> (line, {link: visibility})."""
    cmake = ROOT / "src" / "CMakeLists.txt"
    text = cmake.read_text()
    libraries = {}
    for match in re.finditer(r"^\s*qrv_library\(([^)]*)\)", text, re.M):
        line = text.count("\n", 0, match.start()) + 1
        words = re.sub(r"#[^\n]*", "", match.group(1)).split()
        folder, links, visibility = words[0], {}, None
        for word in words[1:]:
            if word in ("PUBLIC", "PRIVATE"):
                visibility = word
            elif visibility is None:
                faults.append(f"src/CMakeLists.txt:{line}: {word} is linked neither PUBLIC nor PRIVATE")
            else:
                links[word] = visibility
        if folder not in LAYERS or LAYERS[folder].part_of:
            faults.append(f"src/CMakeLists.txt:{line}: {folder} is no library of the layer table")
        elif folder in libraries:
            faults.append(f"src/CMakeLists.txt:{line}: {folder} is made twice")
        else:
            libraries[folder] = (line, links)
    return libraries


def check_links(libraries, uses, faults):
    by_target = {target_name(folder): folder for folder in LAYERS if not LAYERS[folder].part_of}
    outside_targets = {target: name for name, (_, target) in OUTSIDE.items() if target}

    def project_links(library):
        return [by_target[link] for link in libraries.get(library, (0, {}))[1] if link in by_target]

    for library in sorted(set(uses) - set(libraries)):
        faults.append(f"src/CMakeLists.txt: src/{library} has sources but no qrv_library({library} ...)")

    for library, (line, links) in sorted(libraries.items()):
        where = f"src/CMakeLists.txt:{line}"
        rows = [folder for folder in LAYERS if library_of(folder) == library]
        allowed_folders = set().union(*(below(folder) for folder in rows)) - set(rows)
        allowed_outside = set().union(*(LAYERS[folder].outside for folder in rows))
        for link, visibility in links.items():
            if link in by_target:
                if by_target[link] not in allowed_folders:
                    faults.append(f"{where}: {target_name(library)} links {link}, which is not below {library}")
                elif visibility != "PUBLIC":
                    faults.append(f"{where}: {target_name(library)} links the project library {link} PRIVATE")
            elif link in outside_targets:
                if outside_targets[link] not in allowed_outside:
                    faults.append(f"{where}: {target_name(library)} links {link}, which {library} may not use")
            elif link not in SYSTEM_LINKS:
                faults.append(f"{where}: {target_name(library)} links {link}, which the layer table does not know")

        folders, outside = uses.get(library, (set(), {}))
        if library in uses:
            included = {library_of(folder) for folder in folders}
            for link in links:
                if link in by_target and by_target[link] in uses and by_target[link] not in included:
                    faults.append(f"{where}: {target_name(library)} links {link}, but src/{library} includes nothing of it")
        reachable = closure(library, project_links) | {library}
        for folder in sorted(folders):
            if library_of(folder) not in reachable:
                faults.append(
                    f"{where}: src/{library} includes headers of {folder}, "
                    f"but {target_name(library)} does not link {target_name(library_of(folder))}"
                )
        for name, target in ((name, OUTSIDE[name][1]) for name in OUTSIDE):
            if target is None:
                continue
            needed = outside.get(name)
            visibility = links.get(target)
            if needed is not None and visibility is None:
                want = "PUBLIC" if needed else "PRIVATE"
                faults.append(f"{where}: src/{library} includes {name}, but {target_name(library)} does not link {target} {want}")
            elif needed and visibility != "PUBLIC":
                faults.append(f"{where}: a header of src/{library} includes {name}: link {target} PUBLIC")
            elif not needed and visibility == "PUBLIC":
                faults.append(f"{where}: no header of src/{library} includes {name}: link {target} PRIVATE")


def main():
    faults = []
    check_table(faults)
    if not faults:
        uses, row_uses = check_includes(faults)
        check_rows(row_uses, faults)
        check_links(parse_cmake(faults), uses, faults)
    for fault in faults:
        print(fault)
    if faults:
        print(f"layer check: {len(faults)} fault(s)", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
