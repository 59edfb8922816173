// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdio>
#include <string>

namespace velko {

// Two unnamed temporary files in place of standard output and standard error.
struct CapturedFiles {
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    CapturedFiles() = default;
    CapturedFiles(const CapturedFiles&) = delete;
    CapturedFiles& operator=(const CapturedFiles&) = delete;
    ~CapturedFiles() {
        std::fclose(out);
        std::fclose(err);
    }
};

// Everything written to 'f' so far.
inline std::string Contents(std::FILE* f) {
    std::fflush(f);
    std::rewind(f);
    std::string s;
    for (int c; (c = std::fgetc(f)) != EOF;) s += char(c);
    return s;
}

}  // namespace velko
