/*
 * Presents one virtual file tree over PhysFS: directories and packages are mounted on a search
 * path for reading, while writes go to a single write directory. Lookups and reads pass names
 * through resolvePath, which puts a relative one below the directory the source path hook reports;
 * creating, appending and writing take names as given, relative to the write directory. init must
 * run before the other file operations. m_searchPaths and m_writeDir record what was mounted and
 * set here, for the fallback in addSearchPath and for restoring the write directory after a failed
 * change.
 */
#include "foundation/ResourceManager.h"

#include "foundation/ApplicationIdentity.h"
#include "foundation/FileSystemError.h"
#include "foundation/Logger.h"
#include "foundation/stdext/filesystem.h"
#include "foundation/stdext/format.h"
#include "foundation/stdext/string.h"

#include <physfs.h>
#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <limits>
#include <utility>

ResourceManager g_resources;

namespace
{
// Closes a handle on every way out of a whole-file operation.
class FileGuard
{
public:
    // Takes over the handle; null is accepted, so the result of a failed open can be passed
    // straight in and tested through get.
    explicit FileGuard(PHYSFS_File* file) : m_file(file) {}
    FileGuard(const FileGuard&) = delete;
    FileGuard& operator=(const FileGuard&) = delete;
    ~FileGuard()
    {
        if (m_file) PHYSFS_close(m_file);
    }
    PHYSFS_File* get() const { return m_file; }
    // Hands the close result to the caller: a write handle reports its last flush there.
    bool close() { return PHYSFS_close(std::exchange(m_file, nullptr)) != 0; }

private:
    // Null once close has run, which keeps the destructor from closing the handle a second time.
    PHYSFS_File* m_file;
};

// Write paths are relative to the write directory; a ".." element is the one way out of it.
bool climbsOut(const std::string& path)
{
    // Whole elements are compared: "a/../b" climbs, "a..b" is an ordinary name.
    for (const std::string& element : stdext::split(path, "/"))
        if (element == "..") return true;
    return false;
}

const char* const ClimbsOutError = "the path climbs out of the write directory";

// Why the file system may not be given a name, empty when it may: it takes C strings, so a name
// holding a NUL would name the file before the NUL.
std::string nameRefusal(const std::string& name)
{
    return name.find('\0') == std::string::npos ? std::string() : "the name holds a NUL character";
}

// a write path may also not leave the write directory
std::string writePathRefusal(const std::string& path)
{
    std::string refusal = nameRefusal(path);
    // The NUL test comes first and its reason is kept when both apply.
    if (refusal.empty() && climbsOut(path)) refusal = ClimbsOutError;
    return refusal;
}

// the name quoted as outside input is: a short prefix
void logFailure(const char* action, const std::string& name, const std::string& reason)
{
    g_logger.error(stdext::format("Unable to %s '%s': %s", action, stdext::log_excerpt(name), reason));
}

// Logs a refusal of what was to be done with the name; true when there was one.
bool refused(const std::string& refusal, const char* action, const std::string& name)
{
    if (refusal.empty()) return false;
    logFailure(action, name, refusal);
    return true;
}

// a file of the virtual file system, open to read; throws when it cannot be
PHYSFS_File* openForReading(const std::string& path)
{
    std::string refusal = nameRefusal(path);
    PHYSFS_File* file = refusal.empty() ? PHYSFS_openRead(path.c_str()) : nullptr;
    // PhysFS is asked for a reason just where it was called; after a refused name its last error
    // would belong to some earlier operation.
    if (!file && refusal.empty()) refusal = takeFileSystemError();
    if (!file)
        throw stdext::exception(stdext::format("unable to open file '%s': %s", stdext::log_excerpt(path), refusal));
    return file;
}
} // namespace

void ResourceManager::init(const char* argv0)
{
    if (!PHYSFS_init(argv0))
        g_logger.error(stdext::format("Unable to initialize the file system: %s", takeFileSystemError()));
    // PhysFS ignores symbolic links unless told otherwise, and linked files or directories would
    // not be found.
    PHYSFS_permitSymbolicLinks(1);
}

void ResourceManager::terminate()
{
    PHYSFS_deinit();
    // Deinitialising drops the mounts and the write directory, so the records of them are emptied
    // too. The source path hook stays set.
    m_workDir.clear();
    m_writeDir.clear();
    m_searchPaths.clear();
}

void ResourceManager::setSourcePathHook(const SourcePathHook& hook)
{
    m_sourcePathHook = hook;
}

std::vector<std::string> ResourceManager::getWorkDirCandidates()
{
    const std::string baseDir = getBaseDir();
    // The order is the preference: discoverWorkDir takes the first candidate that holds its file.
    // "../" can be appended directly because the base directory ends with a separator.
    std::vector<std::string> candidates = {stdext::current_directory(), baseDir, baseDir + "../",
                                           baseDir + "../share/" + g_appIdentity.getCompactName() + "/"};
    // getBaseDir gives an empty string when PhysFS has no answer, and that names no directory to
    // mount.
    std::erase(candidates, std::string());
    return candidates;
}

bool ResourceManager::discoverWorkDir(const std::string& existentFile)
{
    if (refused(nameRefusal(existentFile), "find the work directory by", existentFile)) return false;
    for (const std::string& dir : getWorkDirCandidates()) {
        if (!PHYSFS_mount(dir.c_str(), nullptr, 0)) continue;
        // The lookup covers the whole search path, not just this candidate. A file of that name in
        // something mounted earlier would make the first mountable candidate win, so discovery
        // belongs before other mounts.
        if (PHYSFS_exists(existentFile.c_str())) {
            g_logger.debug(stdext::format("Found work dir at '%s'", dir));
            m_workDir = dir;
            return true;
        }
        // A candidate without the file is unmounted again; the one that has it stays mounted,
        // recorded in m_workDir but not in m_searchPaths.
        PHYSFS_unmount(dir.c_str());
    }
    return false;
}

bool ResourceManager::addSearchPath(const std::string& path, bool pushFront)
{
    if (refused(nameRefusal(path), "add search path", path)) return false;
    const int append = pushFront ? 0 : 1;
    std::string mounted = path;
    // The path is tried as given first, then behind the recorded search paths in their order. The
    // two are simply joined: "/data/" and "mods" give "/data/mods", so one of them has to bring
    // the slash.
    if (!PHYSFS_mount(path.c_str(), nullptr, append)) {
        auto found = std::find_if(m_searchPaths.begin(), m_searchPaths.end(), [&](const std::string& searchPath) {
            return PHYSFS_mount((searchPath + path).c_str(), nullptr, append) != 0;
        });
        if (found == m_searchPaths.end()) return false;
        mounted = *found + path;
    }
    if (pushFront)
        m_searchPaths.push_front(mounted);
    else
        m_searchPaths.push_back(mounted);
    // What was recorded is the name that actually mounted, because removeSearchPath has to hand
    // PhysFS that same name.
    return true;
}

bool ResourceManager::removeSearchPath(const std::string& path)
{
    if (refused(nameRefusal(path), "remove search path", path)) return false;
    // A directory that was added through the fallback must be given by its full mounted name.
    // PhysFS also refuses while files from it are open, and then the record stays as it is.
    if (!PHYSFS_unmount(path.c_str())) return false;
    // Adding a path twice mounts it once but records it twice, so all copies go together.
    std::erase(m_searchPaths, path);
    return true;
}

void ResourceManager::searchAndAddPackages(const std::string& packagesDir, const std::string& packageExt)
{
    if (refused(nameRefusal(packagesDir), "search packages in", packagesDir)) return;
    // A package's real name is the mounted directory that holds it, then its path below that:
    // the mounted directory alone names only packages at the root.
    std::string subdir = resolvePath(packagesDir).substr(1);
    // "/mods" has become "mods" and gets its slash here; the root has become empty and stays so,
    // which keeps the names built below free of a stray slash.
    if (!subdir.empty() && !subdir.ends_with('/')) subdir += '/';
    // each goes to the front, so walking backwards leaves the first listed searched first
    const std::vector<std::string> files = listDirectoryFiles(packagesDir);
    for (auto it = files.rbegin(); it != files.rend(); ++it) {
        if (!stdext::ends_with(*it, packageExt)) continue;
        // With "a.zip" in "mods/" of the mounted "/opt/data", this gives "/opt/data/mods/a.zip".
        const std::string package = getRealDir("/" + subdir + *it) + "/" + subdir + *it;
        if (!addSearchPath(package, true))
            g_logger.error(stdext::format("Unable to read package '%s': %s", package, takeFileSystemError()));
    }
}

// The new directory is tried before the old one is given up, so a failure leaves the previous
// write directory in use. The second parameter is ignored.
bool ResourceManager::setWriteDir(const std::string& writeDir, bool)
{
    if (refused(nameRefusal(writeDir), "set write directory", writeDir)) return false;
    if (!PHYSFS_setWriteDir(writeDir.c_str())) {
        logFailure("set write directory", writeDir, takeFileSystemError());
        restoreWriteDir();
        return false;
    }
    if (!m_writeDir.empty()) removeSearchPath(m_writeDir);
    m_writeDir = writeDir;
    // Written files become readable through this mount. It goes to the end, so a file of the same
    // name in what is already mounted is found first. A failure here is logged, but the write
    // directory stays set and the result is still true.
    if (!addSearchPath(writeDir, false))
        g_logger.error(
            stdext::format("Unable to add write '%s' directory to search path", stdext::log_excerpt(writeDir)));
    return true;
}

bool ResourceManager::setupUserWriteDir(const std::string& appWriteDirName)
{
    const std::string userDir = getUserDir();
    const std::string dir = userDir + appWriteDirName;
    if (refused(nameRefusal(appWriteDirName), "create write directory", dir)) return false;
    // Succeeds when the directory already exists. Otherwise the home directory becomes the write
    // directory for a moment, since PhysFS creates directories only below the current one.
    if (!PHYSFS_setWriteDir(dir.c_str())) {
        if (!PHYSFS_setWriteDir(userDir.c_str()) || !PHYSFS_mkdir(appWriteDirName.c_str())) {
            logFailure("create write directory", dir, takeFileSystemError());
            restoreWriteDir();
            return false;
        }
    }
    // Sets the final directory in place of the temporary home and updates m_writeDir. Until here
    // m_writeDir still names the old directory, which is what restoreWriteDir goes back to on
    // failure.
    return setWriteDir(dir);
}

void ResourceManager::restoreWriteDir()
{
    // The file system lets go of its write directory before it tries another one: without this,
    // every later write would fail for want of one.
    if (!m_writeDir.empty() && !PHYSFS_setWriteDir(m_writeDir.c_str()))
        logFailure("set write directory", m_writeDir, takeFileSystemError());
}

std::string ResourceManager::getBaseDir()
{
    const char* dir = PHYSFS_getBaseDir();
    return dir ? dir : "";
}

std::string ResourceManager::getUserDir()
{
    std::string home;
    // An empty HOME counts as unset, and the user database is asked instead.
    if (const char* env = std::getenv("HOME"); env && *env) {
        home = env;
    } else {
        passwd entry{};
        passwd* result = nullptr;
        std::vector<char> buffer(16384);
        // getpwuid_r returns 0 with a null result when the user has no entry. pw_dir points into
        // the buffer, so it is copied before the buffer goes away.
        if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &result) == 0 && result && result->pw_dir)
            home = result->pw_dir;
    }
    // Callers append names directly, so the slash is guaranteed. With no home found at all the
    // result is "/".
    if (!home.ends_with('/')) home += '/';
    return home;
}

std::string ResourceManager::resolvePath(const std::string& path)
{
    std::string joined;
    if (path.starts_with('/')) {
        joined = path;
    } else {
        const std::string scriptDir = m_sourcePathHook ? m_sourcePathHook() : std::string();
        // A script directory of "/ui" and the path "main" join to "//ui/main", which the pass
        // below turns into "/ui/main". With no hook, "main" gives "//main" and then "/main".
        joined = "/" + scriptDir + "/" + path;
    }
    // one left-to-right pass: "///" gives "//"
    std::string resolved;
    resolved.reserve(joined.size());
    for (std::size_t i = 0; i < joined.size(); ++i) {
        resolved += joined[i];
        if (joined[i] == '/' && i + 1 < joined.size() && joined[i + 1] == '/') ++i;
    }
    return resolved;
}

bool ResourceManager::fileExists(const std::string& fileName)
{
    if (refused(nameRefusal(fileName), "look up file", fileName)) return false;
    PHYSFS_Stat stat{};
    // Whatever exists and is not a directory counts as a file.
    return PHYSFS_stat(resolvePath(fileName).c_str(), &stat) && stat.filetype != PHYSFS_FILETYPE_DIRECTORY;
}

bool ResourceManager::directoryExists(const std::string& directoryName)
{
    if (refused(nameRefusal(directoryName), "look up directory", directoryName)) return false;
    PHYSFS_Stat stat{};
    return PHYSFS_stat(resolvePath(directoryName).c_str(), &stat) && stat.filetype == PHYSFS_FILETYPE_DIRECTORY;
}

bool ResourceManager::isFileType(const std::string& fileName, const std::string& type)
{
    return stdext::ends_with(fileName, "." + type);
}

std::string ResourceManager::guessFilePath(const std::string& fileName, const std::string& type)
{
    // With type "png", "map" becomes "map.png" and "map.png" stays, while "map.jpg" becomes
    // "map.jpg.png": another extension is not replaced.
    return isFileType(fileName, type) ? fileName : fileName + "." + type;
}

std::string ResourceManager::getRealDir(const std::string& path)
{
    if (refused(nameRefusal(path), "look up file", path)) return {};
    // This is the mounted directory or archive that holds the file, not the file's own parent
    // directory.
    const char* dir = PHYSFS_getRealDir(resolvePath(path).c_str());
    return dir ? dir : "";
}

std::string ResourceManager::getRealPath(const std::string& path)
{
    // The path is appended as given, without resolving. When nothing holds it the result is just
    // "/" and the path, so a caller that needs to know must test getRealDir first, as getFileTime
    // does.
    return getRealDir(path) + "/" + path;
}

int64 ResourceManager::getFileTime(const std::string& fileName)
{
    // the resolved name: a relative one named from a script lies below that script's directory
    const std::string path = resolvePath(fileName);
    // a name the virtual file system does not hold tells nothing of the real one
    if (getRealDir(path).empty()) return 0;
    return stdext::file_modification_time(getRealPath(path));
}

std::vector<std::string> ResourceManager::listDirectoryFiles(const std::string& directoryPath)
{
    std::vector<std::string> files;
    if (refused(nameRefusal(directoryPath), "list directory", directoryPath)) return files;
    // Merges the directory across the mounts and gives bare names, not paths. The list ends with a
    // null pointer and has to go back through PHYSFS_freeList.
    char** list = PHYSFS_enumerateFiles(resolvePath(directoryPath).c_str());
    if (!list) return files;
    for (char** entry = list; *entry; ++entry)
        files.emplace_back(*entry);
    PHYSFS_freeList(list);
    return files;
}

std::vector<std::string> ResourceManager::getDirectoryFiles(const std::string& path, bool filenameOnly, bool recursive)
{
    std::vector<std::string> files;
    if (refused(nameRefusal(path), "list directory", path)) return files;
    // One list for the whole walk, so a directory reached by two routes is read once.
    std::vector<std::string> visited;
    std::error_code error;
    // Unlike listDirectoryFiles this walks the real file system, and it also mounts the
    // directories it reads. The error_code form makes an unreadable path give an empty list
    // instead of an exception.
    if (std::filesystem::exists(path, error)) listRealDirectory(path, filenameOnly, recursive, visited, files);
    return files;
}

void ResourceManager::listRealDirectory(const std::string& path, bool filenameOnly, bool recursive,
                                        std::vector<std::string>& visited, std::vector<std::string>& files)
{
    // a directory reached again through a link would make the walk endless
    std::error_code error;
    const std::string canonical = std::filesystem::canonical(path, error).string();
    if (error || std::find(visited.begin(), visited.end(), canonical) != visited.end()) return;
    visited.push_back(canonical);

    // searched last: a listing must never shadow what already resolves (the work directory's scripts)
    addSearchPath(path, false);
    // An error ends the walk of this directory but keeps the names gathered so far.
    for (std::filesystem::directory_iterator it(path, error), end; !error && it != end; it.increment(error)) {
        const std::filesystem::path& entry = it->path();
        // Without recursive, a subdirectory is listed like a file.
        if (recursive && it->is_directory(error))
            listRealDirectory(entry.string(), filenameOnly, recursive, visited, files);
        else if (filenameOnly)
            files.push_back(entry.filename().string());
        else
            files.push_back(entry.string());
    }
}

bool ResourceManager::makeDir(const std::string& directory)
{
    if (refused(writePathRefusal(directory), "make directory", directory)) return false;
    return PHYSFS_mkdir(directory.c_str()) != 0;
}

bool ResourceManager::deleteFile(const std::string& fileName)
{
    const std::string path = resolvePath(fileName);
    // The test runs on the resolved path, so a ".." that comes from the script directory is
    // refused as well.
    if (refused(writePathRefusal(path), "delete file", path)) return false;
    return PHYSFS_delete(path.c_str()) != 0;
}

FileStreamPtr ResourceManager::openFile(const std::string& fileName)
{
    const std::string path = resolvePath(fileName);
    PHYSFS_File* file = openForReading(path);
    return FileStreamPtr(new FileStream(path, file, false));
}

std::string ResourceManager::writeRefusal(const std::string& fileName)
{
    // Lets a caller ask beforehand what the writing methods would refuse; empty means the name is
    // acceptable.
    return writePathRefusal(fileName);
}

FileStreamPtr ResourceManager::createFile(const std::string& fileName)
{
    return openForWriting(fileName, false);
}

FileStreamPtr ResourceManager::appendFile(const std::string& fileName)
{
    return openForWriting(fileName, true);
}

FileStreamPtr ResourceManager::openForWriting(const std::string& fileName, bool append)
{
    const std::string failure = append ? "failed to append file '%s': %s" : "failed to create file '%s': %s";
    // A refused name throws here, whereas writeFileBuffer logs it and returns false.
    if (const std::string refusal = writePathRefusal(fileName); !refusal.empty())
        throw stdext::exception(stdext::format(failure, stdext::log_excerpt(fileName), refusal));
    // Opening to write empties an existing file; appending keeps its contents and continues at the
    // end.
    PHYSFS_File* file = append ? PHYSFS_openAppend(fileName.c_str()) : PHYSFS_openWrite(fileName.c_str());
    if (!file) throw stdext::exception(stdext::format(failure, stdext::log_excerpt(fileName), takeFileSystemError()));
    return FileStreamPtr(new FileStream(fileName, file, true));
}

std::string ResourceManager::readFileContents(const std::string& fileName)
{
    const std::string path = resolvePath(fileName);
    FileGuard file(openForReading(path));

    const PHYSFS_sint64 length = PHYSFS_fileLength(file.get());
    // PhysFS gives -1 when it cannot tell the length. The upper bound keeps the conversion to
    // size_t from cutting the length short.
    if (length < 0 || static_cast<PHYSFS_uint64>(length) > std::numeric_limits<std::size_t>::max() / 2)
        throw stdext::exception(
            stdext::format("unable to read file '%s': %s", stdext::log_excerpt(path), takeFileSystemError()));
    std::string contents(static_cast<std::size_t>(length), '\0');
    // a file that delivers fewer bytes than it claims is an error, not a zero-padded text
    const PHYSFS_sint64 got = PHYSFS_readBytes(file.get(), contents.data(), static_cast<PHYSFS_uint64>(length));
    if (got != length) {
        // A short read need not leave an error in PhysFS, so its message is built from the two
        // counts.
        const std::string reason = got < 0 ? takeFileSystemError()
                                           : stdext::format("only %lld of %lld bytes read", static_cast<long long>(got),
                                                            static_cast<long long>(length));
        throw stdext::exception(stdext::format("unable to read file '%s': %s", stdext::log_excerpt(path), reason));
    }
    return contents;
}

void ResourceManager::readFileStream(const std::string& fileName, std::iostream& out)
{
    const std::string text = readFileContents(fileName);
    if (text.empty()) {
        // Nothing is written for an empty file: the stream is left at end of file, and the next
        // read from it fails at once.
        out.clear(std::ios::eofbit);
        return;
    }
    // Old error or end flags would make the write fail. The text goes to the current write
    // position while reading restarts at 0, so out should come in empty.
    out.clear();
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    out.seekg(0, std::ios::beg);
}

bool ResourceManager::writeFileBuffer(const std::string& fileName, const uint8* data, std::size_t size)
{
    if (refused(writePathRefusal(fileName), "write file", fileName)) return false;
    FileGuard file(PHYSFS_openWrite(fileName.c_str()));
    // a short write leaves a truncated file behind: the caller must know
    if (!file.get() || PHYSFS_writeBytes(file.get(), data, size) != static_cast<PHYSFS_sint64>(size) || !file.close()) {
        // The reason is fetched before the guard closes a handle that is still open, as that close
        // could set another error.
        logFailure("write file", fileName, takeFileSystemError());
        return false;
    }
    return true;
}

bool ResourceManager::writeFileContents(const std::string& fileName, const std::string& data)
{
    return writeFileBuffer(fileName, reinterpret_cast<const uint8*>(data.data()), data.size());
}

bool ResourceManager::writeFileStream(const std::string& fileName, std::istream& in)
{
    // The whole stream is written, wherever it stood, and its position is put back afterwards,
    // also on failure.
    const std::streampos oldPos = in.tellg();
    in.seekg(0, std::ios::end);
    const std::streamoff length = in.tellg();
    in.seekg(0, std::ios::beg);
    if (length < 0 || !in) {
        // The flags are cleared first, because seekg does nothing on a failed stream.
        in.clear();
        in.seekg(oldPos);
        logFailure("write file", fileName, "the stream cannot be read");
        return false;
    }
    std::string buffer(static_cast<std::size_t>(length), '\0');
    in.read(buffer.data(), length);
    // The count is taken before clear and seekg, and the stream is restored before the result is
    // judged, so both outcomes leave it where it was.
    const bool read = in.gcount() == length;
    in.clear();
    in.seekg(oldPos);
    if (!read) {
        logFailure("write file", fileName, "the stream cannot be read");
        return false;
    }
    return writeFileContents(fileName, buffer);
}
