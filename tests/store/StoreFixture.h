/*
 * Deletes both store objects before and after each test; S() and P() look them up on every call,
 * so neither keeps a stale pointer.
 */
#pragma once
#include <gtest/gtest.h>

#include "store/Store.h"

// Every test starts from freshly created store objects.
class FreshStore : public ::testing::Test {
protected:
    void SetUp() override {
        DeleteProjectData();
        DeleteSettingData();
    }
    void TearDown() override {
        DeleteProjectData();
        DeleteSettingData();
    }
    CSettingData& S() { return *GetSettingData(); }
    CProjectData& P() { return *GetProjectData(); }
};
