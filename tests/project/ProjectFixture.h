#pragma once
// Fresh store objects, a private temporary folder per test with the user's
// documents folder inside it, and helpers to build and look at files and zip
// archives.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "tests/store/StoreFixture.h"

// One entry of a hand-made zip: name, content, and the unix file type and
// mode to record (none: no unix attributes).
struct ZipEntry {
    std::string name;
    std::string data;
    std::optional<unsigned> unixMode;
};

class ProjectTest : public FreshStore {
protected:
    void SetUp() override {
        FreshStore::SetUp();
        std::string tmpl = (std::filesystem::temp_directory_path() / "varnex-project-XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        m_Root = tmpl;
        // Everything the program places under the documents folder stays in here.
        Remember("XDG_DOCUMENTS_DIR", m_Root + "/docs");
        Remember("XDG_RUNTIME_DIR", m_Root);
    }
    void TearDown() override {
        for (const auto& [name, value] : m_SavedEnv) {
            if (value) ::setenv(name.c_str(), value->c_str(), 1);
            else ::unsetenv(name.c_str());
        }
        std::error_code ec;
        std::filesystem::remove_all(m_Root, ec);
        FreshStore::TearDown();
    }

    const std::string& Root() const { return m_Root; }
    std::string Sub(const std::string& name) const {
        const std::string path = m_Root + "/" + name;
        std::filesystem::create_directories(path);
        return path;
    }

    static void WriteBytes(const std::string& path, const std::string& bytes) {
        std::ofstream out(path, std::ios::binary);
        out << bytes;
    }
    static std::string ReadBytes(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    static bool Exists(const std::string& path) {
        struct stat st;
        return ::lstat(path.c_str(), &st) == 0;
    }
    // Names of the entries of a folder, sorted.
    static std::set<std::string> Names(const std::string& folder) {
        std::set<std::string> names;
        std::error_code ec;
        for (const auto& e : std::filesystem::directory_iterator(folder, ec)) names.insert(e.path().filename());
        return names;
    }
    // Every path below the folder (recursively), for "nothing was written" checks.
    static std::set<std::string> Tree(const std::string& folder) {
        std::set<std::string> paths;
        std::error_code ec;
        for (const auto& e : std::filesystem::recursive_directory_iterator(folder, ec)) paths.insert(e.path());
        return paths;
    }

    static void MakeZip(const std::string& path, const std::vector<ZipEntry>& entries) {
        int code = 0;
        zip_t* za = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
        ASSERT_NE(za, nullptr);
        for (const ZipEntry& e : entries) {
            zip_source_t* src = zip_source_buffer(za, e.data.data(), e.data.size(), 0);
            ASSERT_NE(src, nullptr);
            const zip_int64_t index = zip_file_add(za, e.name.c_str(), src, ZIP_FL_ENC_RAW);
            ASSERT_GE(index, 0) << e.name;
            if (e.unixMode)
                zip_file_set_external_attributes(za, static_cast<zip_uint64_t>(index), 0, ZIP_OPSYS_UNIX,
                                                 static_cast<zip_uint32_t>(*e.unixMode) << 16);
        }
        ASSERT_EQ(zip_close(za), 0);   // the buffers above live until here
    }
    // Entry names of a zip file, in archive order.
    static std::vector<std::string> ZipNames(const std::string& path) {
        std::vector<std::string> names;
        int code = 0;
        zip_t* za = zip_open(path.c_str(), ZIP_RDONLY, &code);
        if (za == nullptr) return names;
        const zip_int64_t n = zip_get_num_entries(za, 0);
        for (zip_int64_t i = 0; i < n; ++i) names.push_back(zip_get_name(za, static_cast<zip_uint64_t>(i), 0));
        zip_discard(za);
        return names;
    }
    // Content of one zip entry ("" when absent).
    static std::string ZipEntryData(const std::string& path, const std::string& name) {
        int code = 0;
        zip_t* za = zip_open(path.c_str(), ZIP_RDONLY, &code);
        if (za == nullptr) return "";
        std::string data;
        if (zip_file_t* zf = zip_fopen(za, name.c_str(), 0)) {
            char buf[4096];
            zip_int64_t n;
            while ((n = zip_fread(zf, buf, sizeof buf)) > 0) data.append(buf, static_cast<size_t>(n));
            zip_fclose(zf);
        }
        zip_discard(za);
        return data;
    }

private:
    void Remember(const std::string& name, const std::string& value) {
        const char* old = std::getenv(name.c_str());
        m_SavedEnv.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        ::setenv(name.c_str(), value.c_str(), 1);
    }

    std::string m_Root;
    std::vector<std::pair<std::string, std::optional<std::string>>> m_SavedEnv;
};
