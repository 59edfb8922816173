// SPDX-License-Identifier: GPL-3.0-or-later
#include "flash/hex_image.h"

#include "app/number_text.h"
#include "flash/hex_file.h"

namespace velko {

namespace {

HexImageLoad Refused(HexImageLoad load, const QString& text) {
    load.error = text;
    return load;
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
    return QStringLiteral("ERROR: PageSize=") + N(pagesize) +
           QStringLiteral(" refused: must be 64, 128, 256 or 512!");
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
    QString text = QStringLiteral("HEX line ") + N(problem.line) + QStringLiteral(": ") +
                   HexIssueText(problem.issue);
    if (problem.issue == HexIssue::bad_type) {
        text += QStringLiteral(" ") +
                QString::number(problem.type, 16).toUpper().rightJustified(2, u'0');
    }
    return text;
}

HexImageLoad LoadHexImage(std::span<const uint8_t> bytes, int64_t pagesize) {
    HexImageLoad load;
    load.lines << QStringLiteral("HEX: Parsing...");
    HexImageBuild b = BuildFlashImage(bytes, pagesize);
    switch (b.refusal) {
        case HexRefusal::bad_page_size:
            return Refused(load, PageSizeText(pagesize));
        case HexRefusal::line_problem:
            return Refused(load,
                           QStringLiteral("ERROR: ") + HexLineProblemText(b.scan.problems.front()));
        case HexRefusal::no_end_record:
            return Refused(load,
                           QStringLiteral("ERROR: HEX file truncated: no end-of-file record!"));
        case HexRefusal::no_data:
            return Refused(load, QStringLiteral("ERROR: HEX file holds no data!"));
        case HexRefusal::too_large:
        case HexRefusal::none:
            break;
    }
    load.lines << QStringLiteral("HEX: Parse OK, maxAddr=") + N(b.scan.highest);
    if (b.refusal == HexRefusal::too_large) {
        return Refused(load, QStringLiteral("ERROR: Image of ") + N(b.size) +
                                 QStringLiteral(" bytes too large (max ") + N(kMaxImageBytes) +
                                 QStringLiteral(")!"));
    }
    load.lines << QStringLiteral("HEX: ") + N(b.size) + QStringLiteral(" bytes, ") +
                      N(b.size / pagesize) + QStringLiteral(" pages");
    load.highest = b.scan.highest;
    load.image = std::move(b.image);
    return load;
}

HexImageLoad LoadHexImageFile(const QString& path, int64_t pagesize) {
    HexImageLoad load;
    load.lines << QStringLiteral("HEX: Init flash buffer...");
    if (!IsValidPageSize(pagesize)) return Refused(load, PageSizeText(pagesize));
    load.lines << QStringLiteral("HEX: Opening: ") + path;
    const HexFileRead file = ReadHexFile(path);
    if (file.error != HexFileError::none) return Refused(load, FileErrorText(file.error));
    HexImageLoad parsed = LoadHexImage(file.bytes, pagesize);
    parsed.lines = load.lines + parsed.lines;
    return parsed;
}

bool ReportHexLoad(FlashOutput& out, const HexImageLoad& load) {
    for (const QString& line : load.lines) out.message(line);
    if (load.ok()) return true;
    out.message(load.error);
    out.error_beep();
    return false;
}

}  // namespace velko
