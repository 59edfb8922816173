// SPDX-License-Identifier: GPL-3.0-or-later
#include "flash/hex_image.h"

#include "app/messages.h"
#include "app/number_text.h"
#include "flash/hex_file.h"

namespace velko {

namespace {

FlashImage Fail(App& app, const QString& text) {
    SystemMessage(app, text);
    ErrorBeep(app);
    return {};
}

QString FileErrorText(HexFileError e) {
    switch (e) {
        case HexFileError::not_regular:
            return QStringLiteral("ERROR: HEX file is not a regular file!");
        case HexFileError::too_large:
            return QStringLiteral("ERROR: HEX file larger than 16 MiB!");
        default:
            return QStringLiteral("ERROR: HEX file not readable!");
    }
}

QString PageSizeText(int64_t pagesize) {
    return "ERROR: PageSize=" + N(pagesize) + " refused: must be 64, 128, 256 or 512!";
}

}  // namespace

QString HexIssueText(HexIssue issue) {
    switch (issue) {
        case HexIssue::not_a_record:
            return QStringLiteral("not a HEX record");
        case HexIssue::bad_digit:
            return QStringLiteral("bad hex digit");
        case HexIssue::too_short:
            return QStringLiteral("too short");
        case HexIssue::too_long:
            return QStringLiteral("too long");
        case HexIssue::bad_checksum:
            return QStringLiteral("bad checksum");
        case HexIssue::bad_count:
            return QStringLiteral("address record without 2 data bytes");
        case HexIssue::bad_type:
            return QStringLiteral("unknown record type");
    }
    return {};
}

QString HexLineProblemText(const HexLineProblem& problem) {
    QString text = "HEX line " + N(problem.line) + ": " + HexIssueText(problem.issue);
    if (problem.issue == HexIssue::bad_type)
        text += " " + QString::number(problem.type, 16).toUpper().rightJustified(2, u'0');
    return text;
}

HexLoad LoadHexFile(const QString& path, int64_t pagesize) {
    HexLoad load;
    load.page_size_ok = IsValidPageSize(pagesize);
    if (!load.page_size_ok) return load;
    const HexFileRead file = ReadHexFile(path);
    load.file_error = file.error;
    if (file.error != HexFileError::none) return load;
    load.read = true;
    load.build = BuildFlashImage(file.bytes, pagesize);
    return load;
}

FlashImage LoadHexImage(App& app, const QString& path, int64_t* highest) {
    const int64_t pagesize = app.s.pagesize;
    HexLoad load = LoadHexFile(path, pagesize);
    SystemMessage(app, QStringLiteral("HEX: Init flash buffer..."));
    if (!load.page_size_ok) return Fail(app, PageSizeText(pagesize));
    SystemMessage(app, "HEX: Opening: " + path);
    if (!load.read) return Fail(app, FileErrorText(load.file_error));
    SystemMessage(app, QStringLiteral("HEX: Parsing..."));

    HexImageBuild& b = load.build;
    switch (b.refusal) {
        case HexRefusal::bad_page_size:
            return Fail(app, PageSizeText(pagesize));
        case HexRefusal::line_problem:
            return Fail(app, "ERROR: " + HexLineProblemText(b.scan.problems.front()));
        case HexRefusal::no_end_record:
            return Fail(app, QStringLiteral("ERROR: HEX file truncated: no end-of-file record!"));
        case HexRefusal::no_data:
            return Fail(app, QStringLiteral("ERROR: HEX file holds no data!"));
        case HexRefusal::too_large:
        case HexRefusal::none:
            break;
    }
    SystemMessage(app, "HEX: Parse OK, maxAddr=" + N(b.scan.highest));
    if (b.refusal == HexRefusal::too_large)
        return Fail(app, "ERROR: Image of " + N(b.size) + " bytes too large (max " +
                             N(kMaxImageBytes) + ")!");
    SystemMessage(app, "HEX: " + N(b.size) + " bytes, " + N(b.size / pagesize) + " pages");
    if (highest) *highest = b.scan.highest;
    return std::move(b.image);
}

}  // namespace velko
