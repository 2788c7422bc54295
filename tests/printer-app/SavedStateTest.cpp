/*
 * Checks how a saved PAPPL state is read back and put right after the server was killed. The text
 * goes through Flatten, then Parse, which refuses a damaged state with an error; Mend then
 * compares the jobs with a listing of the spool directory, and Text gives the result. The helpers
 * build both the input and the expected lines, so a job is compared attribute by attribute in
 * their exact order.
 */
#include <gtest/gtest.h>

#include <string>

#include <Errors.h>

#include "SavedState.h"

namespace
{

// Only a prefix for file names: the listing is passed to Mend, so the directory need not exist.
constexpr const char* kSpool = "/state/spool";

// The printer has id 1, which is the p00001 in the spool's file names.
std::string StateWithJobs(const std::string& jobs, int nextJobId)
{
    return std::string(SavedState::kHeader) + "\nNextPrinterID 2\nUUID urn:uuid:1\n" +
           "<Printer driver=\"bjc-600\" id=\"1\" name=\"desk\" uri=\"file:///dev/null\">\n" +
           "NextJobId " + std::to_string(nextJobId) + "\n" + jobs + "</Printer>\n" +
           SavedState::kSeal + "\n";
}

// The states are IPP's job states: 3 pending, 4 held, 5 processing, 8 aborted, 9 completed. The
// text in rest follows directly, so it must begin with a space.
std::string JobLine(int id, int state, const std::string& rest)
{
    return "Job format=\"text/plain\" id=\"" + std::to_string(id) + "\" name=\"n\" state=\"" +
           std::to_string(state) + "\"" + rest + "\n";
}

TEST(SavedState, MendsTheJobsAKilledServerLeft)
{
    const std::string printing = " filename=\"/state/spool/p00001j000000001-n.prn\"";
    const std::string waiting = " filename=\"/state/spool/p00001j000000002-n.prn\"";
    // Job 5 names a file that the listing below lacks.
    const std::string gone = " filename=\"/state/spool/p00001j000000005-n.prn\"";
    const std::string text = StateWithJobs(
        JobLine(7, 4, "") + JobLine(6, 4, "") + JobLine(5, 3, gone) + JobLine(4, 4, "") +
            JobLine(3, 9, " completed=\"1\"") + JobLine(2, 3, waiting) + JobLine(1, 5, printing),
        3);
    // Job 4's and job 7's documents arrived after the last save, job 6's did not, and job 7
    // asks to be held; job 9 of the spool was never saved at all.
    const std::vector<std::string> spool = {
        "p00001j000000001-n.prn", "p00001j000000002-n.prn", "p00001j000000002-n.ipp",
        "p00001j000000004-n.pdf", "p00001j000000004-n.ipp", "p00001j000000007-n.prn",
        "p00001j000000007-n.ipp", "p00001j000000009-n.prn",
    };
    SavedState state;
    std::string error;
    ASSERT_EQ(state.Parse(SavedState::Flatten(text), &error), B_OK) << error;
    std::vector<std::string> unused;
    // 100 is the time written as completed for the jobs that Mend ends.
    const auto ended = state.Mend({kSpool, spool, {"p00001j000000007-n.ipp"}}, 100, &unused);

    const std::string mended = state.Text();
    // Job 1 was printing, so it is aborted and loses its filename rather than being printed again.
    EXPECT_NE(mended.find(JobLine(1, 8, " completed=\"100\"")), std::string::npos) << mended;
    EXPECT_NE(mended.find(JobLine(2, 3, waiting)), std::string::npos) << mended;
    EXPECT_NE(mended.find(JobLine(3, 9, " completed=\"1\"")), std::string::npos) << mended;
    // Job 4 goes from held to pending, as its document is there; the .pdf is taken as the
    // document, not the .ipp beside it.
    EXPECT_NE(mended.find(JobLine(4, 3, " filename=\"/state/spool/p00001j000000004-n.pdf\"")),
              std::string::npos)
        << mended;
    EXPECT_NE(mended.find(JobLine(5, 8, " completed=\"100\"")), std::string::npos) << mended;
    EXPECT_NE(mended.find(JobLine(6, 8, " completed=\"100\"")), std::string::npos) << mended;
    EXPECT_NE(mended.find(JobLine(7, 4, " filename=\"/state/spool/p00001j000000007-n.prn\"")),
              std::string::npos)
        << mended;
    // The saved number was 3, but the spool holds a file of job 9, so numbering goes on at 10 and
    // no number is used twice.
    EXPECT_NE(mended.find("NextJobId 10\n"), std::string::npos) << mended;
    EXPECT_EQ(mended.find('#'), std::string::npos) << mended;

    // Only jobs ended by Mend are reported, in the order of their lines; job 3 had completed
    // before and is left out.
    ASSERT_EQ(ended.size(), 3u);
    EXPECT_EQ(ended[0].jobId, 6);
    EXPECT_EQ(ended[1].jobId, 5);
    EXPECT_EQ(ended[2].jobId, 1);
    EXPECT_NE(ended[2].message.find("stopped while this job printed"), std::string::npos);
    // Job 9's file is not listed, although no saved job owns it.
    EXPECT_EQ(unused, std::vector<std::string>{"/state/spool/p00001j000000001-n.prn"});
}

TEST(SavedState, RefusesADamagedStateAndTakesALineBreakInAName)
{
    const std::string whole = StateWithJobs(JobLine(1, 9, ""), 2);
    const struct {
        const char* name;
        std::string text;
    } damaged[] = {
        {"empty", ""},
        {"cut inside a line", whole.substr(0, whole.size() / 2)},
        {"cut at a line's end", whole.substr(0, whole.find("</Printer>"))},
        {"no state at all", "Dear reader,\n"},
        {"a job without a state", StateWithJobs("Job id=\"1\"\n", 2)},
        {"a printer closed twice", whole + "</Printer>\n"},
    };
    for (const auto& test : damaged) {
        SavedState state;
        std::string error;
        EXPECT_EQ(state.Parse(SavedState::Flatten(test.text), &error), B_BAD_DATA) << test.name;
        EXPECT_FALSE(error.empty()) << test.name;
    }

    // PAPPL writes a job's name as the client sent it, a line break and all.
    const std::string named =
        StateWithJobs("Job id=\"1\" name=\"two\nlines \\\"quoted\\\\\" state=\"3\"\n", 2);
    SavedState state;
    std::string error;
    ASSERT_EQ(state.Parse(SavedState::Flatten(named), &error), B_OK) << error;
    // The break inside the quotes becomes a space, while the one ending the line stays. The name
    // ends in an escaped backslash, so the quote after it closes the value.
    EXPECT_NE(state.Text().find("Job id=\"1\" name=\"two lines \\\"quoted\\\\\" state=\"3\"\n"),
              std::string::npos)
        << state.Text();
}

} // namespace
