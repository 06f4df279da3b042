/*
 * Gives each file test its own folder, made after the base set-up and removed before the base
 * tear-down, with raw byte access to the files in it.
 */
#pragma once
// Fresh store objects and a private temporary work folder per test.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/store/StoreFixture.h"

class FilesTest : public FreshStore {
protected:
    void SetUp() override {
        FreshStore::SetUp();
        std::string tmpl = (std::filesystem::temp_directory_path() / "varnex-files-XXXXXX").string();
        // mkdtemp overwrites the six X characters in place, so the path is kept only after the
        // call.
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        m_Dir = tmpl;
    }
    void TearDown() override {
        // With an error code, a failed removal does not throw and the base tear-down still runs.
        std::error_code ec;
        std::filesystem::remove_all(m_Dir, ec);
        FreshStore::TearDown();
    }
    const std::string& Dir() const { return m_Dir; }
    std::string PathOf(const std::string& name) const { return m_Dir + "/" + name; }
    // "<dir>/PJ1_<name>"
    std::string ProjectPath(const std::string& name) const { return m_Dir + "/PJ1_" + name; }

    void WriteBytes(const std::string& path, const std::string& bytes) const {
        std::ofstream out(path, std::ios::binary);
        out << bytes;
    }
    std::string ReadBytes(const std::string& path) const {
        // A file that cannot be opened reads as "", just like an empty one.
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

private:
    std::string m_Dir;
};

// Folder of the checked-in fixtures.
inline std::string FilesData(const std::string& name) {
    // Without the variable, the path is relative to the working directory.
    const char* root = std::getenv("VARNEX_TEST_DATA");
    return std::string(root != nullptr ? root : "tests/data") + "/files/" + name;
}
