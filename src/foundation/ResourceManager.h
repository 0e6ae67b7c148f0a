#pragma once

#include "foundation/FileStream.h"

#include <deque>
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

// The one door to files: a virtual file system over an ordered search path of directories and
// packages, and one write directory in the real file system. Everything that reads resolves its
// argument against the running script; everything that writes takes its path relative to the
// write directory.
class ResourceManager
{
public:
    // The directory of the script that is running, empty when none runs or when asked from a
    // thread other than the script engine's. The script engine installs it at init; without it
    // every relative path resolves from the root.
    using SourcePathHook = std::function<std::string()>;

    void init(const char* argv0);
    void terminate();
    void setSourcePathHook(const SourcePathHook& hook);

    // the directories discoverWorkDir tries, in its order
    std::vector<std::string> getWorkDirCandidates();
    bool discoverWorkDir(const std::string& existentFile);
    bool addSearchPath(const std::string& path, bool pushFront = false);
    bool removeSearchPath(const std::string& path);
    void searchAndAddPackages(const std::string& packagesDir, const std::string& packageExt);
    // The second argument is kept for scripts that pass it; it changes nothing.
    bool setWriteDir(const std::string& writeDir, bool create = false);
    bool setupUserWriteDir(const std::string& appWriteDirName);

    std::string getWorkDir() const { return m_workDir; }
    std::string getWriteDir() const { return m_writeDir; }
    std::deque<std::string> getSearchPaths() const { return m_searchPaths; }
    std::string getBaseDir();
    std::string getUserDir();

    std::string resolvePath(const std::string& path);
    bool fileExists(const std::string& fileName);
    bool directoryExists(const std::string& directoryName);
    bool isFileType(const std::string& fileName, const std::string& type);
    std::string guessFilePath(const std::string& fileName, const std::string& type);
    std::string getRealDir(const std::string& path);
    std::string getRealPath(const std::string& path);
    int64 getFileTime(const std::string& fileName);
    std::vector<std::string> listDirectoryFiles(const std::string& directoryPath);
    // Lists a directory of the real file system, mounting each listed directory at the end of the
    // search path so that its entries open through the virtual one.
    std::vector<std::string> getDirectoryFiles(const std::string& path, bool filenameOnly, bool recursive);
    bool makeDir(const std::string& directory);
    bool deleteFile(const std::string& fileName);

    FileStreamPtr openFile(const std::string& fileName);
    FileStreamPtr createFile(const std::string& fileName);
    // Why no file may be written under the name (a NUL in it, or a way out of the write
    // directory); empty when one may.
    static std::string writeRefusal(const std::string& fileName);
    FileStreamPtr appendFile(const std::string& fileName);

    std::string readFileContents(const std::string& fileName);
    void readFileStream(const std::string& fileName, std::iostream& out);
    bool writeFileBuffer(const std::string& fileName, const uint8* data, std::size_t size);
    bool writeFileContents(const std::string& fileName, const std::string& data);
    bool writeFileStream(const std::string& fileName, std::istream& in);

private:
    FileStreamPtr openForWriting(const std::string& fileName, bool append);
    // puts the write directory back after the file system was refused another one
    void restoreWriteDir();
    void listRealDirectory(const std::string& path, bool filenameOnly, bool recursive,
                           std::vector<std::string>& visited, std::vector<std::string>& files);

    std::string m_workDir;
    std::string m_writeDir;
    std::deque<std::string> m_searchPaths;
    SourcePathHook m_sourcePathHook;
};

extern ResourceManager g_resources;
