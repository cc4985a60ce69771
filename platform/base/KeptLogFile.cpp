#include "platform/base/KeptLogFile.h"

#include <filesystem>

#include "platform/base/Paths.h"

namespace qm {

KeptLogFile::~KeptLogFile() { Forget(); }

void KeptLogFile::Forget() {
    Close();
    CloseFolder(m_folder);
    m_name.clear();
    m_host.clear();
    m_leaf.clear();
}

std::optional<uint64_t> KeptLogFile::Look(const std::string& name) {
    if (name != m_name) {
        // The first look, or the log's name changed.
        Forget();
        std::optional<std::filesystem::path> path = HostPath(name);
        if (!path) {
            m_named.reset();
            return std::nullopt;
        }
        m_name = name;
        m_host = path->string();
        m_leaf = path->filename().string();
    }
    m_named = StampIn(m_folder, m_leaf.c_str());
    if (!m_named) {
        // No log there, or the folder held open is not the log's folder any
        // more (it was removed and made again): walk the whole path, and hold
        // the folder that is there now.
        m_named = StampOfPath(m_host.c_str());
        CloseFolder(m_folder);
        if (!m_leaf.empty()) m_folder = OpenFolderAt(std::filesystem::path(m_host).parent_path().c_str());
    }
    if (!m_named) return std::nullopt;
    return m_named->size;
}

std::optional<uint64_t> KeptLogFile::Append(const std::string& bytes) {
    if (m_name.empty()) return std::nullopt;
    // The open file is still the log only while the name shows that very file.
    if (m_file && (!m_named || !m_named->IsSameFile(m_stamp))) Close();
    if (!m_file) {
        m_file = _fsopen(m_name.c_str(), "a", _SH_DENYNO);
        if (!m_file) return std::nullopt;
        std::optional<FileStamp> opened = StampOfStream(m_file);
        if (!opened) {
            Close();
            return std::nullopt;
        }
        m_stamp = *opened;
        m_named = opened;
        std::setvbuf(m_file, nullptr, _IONBF, 0);
    }
    std::fwrite(bytes.data(), 1, bytes.size(), m_file);
    m_named->size += bytes.size();
    return m_named->size;
}

void KeptLogFile::Close() {
    if (m_file) std::fclose(m_file);
    m_file = nullptr;
}

}  // namespace qm
