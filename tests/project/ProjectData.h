#pragma once
// A small but complete project in the store, and writing it as the pages do.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "files/SettingFiles.h"
#include "files/project/TabDlg.h"
#include "store/Store.h"

// Fills every group that a project file carries with values other than the
// defaults, so that a read-back shows whether the file was read.
inline void FillProject() {
    CSettingData& s = *GetSettingData();
    CProjectData& p = *GetProjectData();
    ASSERT_TRUE(s.SetP(12.5f));
    ASSERT_TRUE(s.SetI(150.0f));
    ASSERT_TRUE(s.SetTab_Index(3));
    ASSERT_TRUE(s.SetLogInterval(2));
    char time[32];
    for (long i = 0; i < 50; ++i) {
        std::snprintf(time, sizeof time, "10:00:%02ld.00", i);
        ASSERT_TRUE(p.LogData().SetRecord(i, time, 20.0 + i, 40.0, 100.0));
    }
    ASSERT_TRUE(p.LogData().SetCount(50));
    for (long i = 0; i < 40; ++i) ASSERT_TRUE(p.Data1().SetRow(i, {i * 1.0, 20.0 + i, 40.0, 100.0}));
    ASSERT_TRUE(p.Data1().SetCount(40));
    for (long i = 0; i < 30; ++i) {
        ASSERT_TRUE(p.Data2().SetRow(i, {i * 2.0, 20.0 + i, 40.0, 100.0}));
        ASSERT_TRUE(p.Data3().SetRow(i, {i * 2.0, 21.0 + i, 40.0, 100.0}));
    }
    ASSERT_TRUE(p.Data2().SetCount(30));
    ModelCoefficients m;
    m.A = {0.9, -0.1, 0.05, 0.0, 0.0};
    m.B = {0.01, 0.02, 0.0, 0.0, 0.0};
    m.C = 0.5;
    p.SetModelCoefficients(m);
    ASSERT_TRUE(p.SetD(12.0));
    ASSERT_TRUE(p.SetDelta_t(2.0));
    p.SetModel_Create_Start(0);
    p.SetModel_Create_End(40);
    p.SetModel_Create_Max(49);
    ASSERT_TRUE(p.SetModel_Range_Start(5));
    ASSERT_TRUE(p.SetModel_Range_End(40));
    ASSERT_TRUE(s.SetPV_Range_Max(300.0f));
    ASSERT_TRUE(s.SetPV_Range_Min(20.0f));
    ASSERT_TRUE(s.SetTime_Range_Max(100.0f));
    ASSERT_TRUE(s.SetTime_Range_Min(0.0f));
    for (long i = 0; i < 5; ++i) ASSERT_TRUE(p.NowRun().SetRow(i, {i * 1.0, 20.0 + i, 50.0, 100.0}));
    ASSERT_TRUE(p.NowRun().SetCount(5));
    s.SetGraphPVMax(250.0f);
}

// Writes the project's files as the four pages and the save do.
inline void WriteAllProjectFiles(const std::string& folder, const std::string& prefix) {
    ASSERT_TRUE(CElse().SaveData(folder, prefix));
    for (int page = 0; page < varnex::project::kPageCount; ++page)
        ASSERT_TRUE(varnex::project::SavePageFiles(page, folder, prefix)) << "page " << page;
}
