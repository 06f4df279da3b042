#pragma once
// A fresh store, a work folder of its own (the store's work folder, prefix
// "Oven") and the virtual controller in virtual time on the program's line:
// what every tuning step needs around it.

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "comm/line/ControllerLine.h"
#include "tests/store/StoreFixture.h"
#include "tuning/PageGate.h"

class StepTest : public FreshStore {
protected:
    void SetUp() override {
        FreshStore::SetUp();
        char name[] = "/tmp/varnex-step-XXXXXX";
        ASSERT_NE(::mkdtemp(name), nullptr);
        dir = name;
        S().SetWorkFolder(dir);
        S().SetProjectPrefix("Oven");
        varnex::LineOptions options;
        options.kind = varnex::LineOptions::Kind::kVirtualController;
        options.virtualTimeStartMs = 1714554000000;
        line = varnex::CControllerLine::Open(options);
        ASSERT_NE(line, nullptr);
    }
    void TearDown() override {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
        FreshStore::TearDown();
    }
    std::string Path(const char* name) const { return dir + "/Oven_" + name; }
    bool Exists(const char* name) const { return std::filesystem::exists(Path(name)); }
    // A work folder that cannot take files: the saves fail.
    void BreakWorkFolder() { S().SetWorkFolder(dir + "/missing/folder"); }

    std::string dir;
    std::unique_ptr<varnex::CControllerLine> line;
    varnex::tuning::CPageGate gate;
};
