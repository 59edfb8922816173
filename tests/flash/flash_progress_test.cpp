// SPDX-License-Identifier: GPL-3.0-or-later
// What the view is told of an upload's page loops, for the status line's bar
// and the command line's progress line.

#include <gtest/gtest.h>

#include "flash_rig.h"

namespace velko {
namespace {

std::vector<int64_t> Done(const RecordingView& v) {
    std::vector<int64_t> out;
    for (const UploadProgress& p : v.progress) out.push_back(p.done);
    return out;
}

TEST(FlashProgress, EveryPageWrittenAndReadBackIsToldThenTheEndOnce) {
    FlashRig r;
    r.UseImage(Noise(5 * 128));
    r.app.s.verify = true;
    // Each page reply takes 20 ms, so the rate and the time left are known.
    r.board.delays[0x64] = {20, 20, 20, 20, 20};
    EXPECT_EQ(RunFlashProcedure(r.app).exit, FlashExit::all_ok);
    EXPECT_EQ(Done(r.view), (std::vector<int64_t>{1, 2, 3, 4, 5, 1, 2, 3, 4, 5}));
    for (const UploadProgress& p : r.view.progress) EXPECT_EQ(p.total, 5);
    const UploadProgress& second = r.view.progress[1];
    EXPECT_EQ(second.percent, 40);
    EXPECT_GT(second.bytes_per_s, 0);
    EXPECT_GT(second.ms_left, 0);
    const auto& calls = r.view.calls;
    EXPECT_GE(std::find(calls.begin(), calls.end(), "progress over"),
              std::find(calls.rbegin(), calls.rend(), "progress").base());
}

TEST(FlashProgress, AnUploadThatFailsMidwayEndsTheBarToo) {
    FlashRig r;
    r.UseImage(Noise(5 * 128));
    r.AnswerNth(0x64, 2, kBadReply);
    EXPECT_EQ(RunFlashProcedure(r.app).exit, FlashExit::page_failed);
    EXPECT_EQ(Done(r.view), (std::vector<int64_t>{1, 2}));
    EXPECT_GE(r.view.count("progress over"), 1);
}

TEST(FlashProgress, ARefusalBeforeTheTimersAreHeldShowsNoBar) {
    FlashRig r;  // no HEX file chosen
    EXPECT_EQ(RunFlashProcedure(r.app).exit, FlashExit::no_hex_file);
    EXPECT_EQ(r.view.count("progress"), 0);
    EXPECT_EQ(r.view.count("progress over"), 0);
}

}  // namespace
}  // namespace velko
