// Language.ini as found on disk: UTF-16 with its mark, or 8-bit text in each section's code page
// (936 for 2052). Any content parses; what the program writes back at exit (always UTF-16) reads
// back to the same sections and entries, so a translation survives a run unchanged. A section that is
// no language is kept line for line, so the re-read finds it again, warns of it again and of nothing
// else.
#include "FuzzInput.h"
#include "uLanguageFile.h"

namespace {

bool SameSections(const QList<TLanguageSection>& A, const QList<TLanguageSection>& B)
{
    if (A.size() != B.size())
        return false;
    for (qsizetype s = 0; s < A.size(); ++s) {
        if (A[s].name != B[s].name || A[s].foreign != B[s].foreign || A[s].lines != B[s].lines ||
            A[s].entries.size() != B[s].entries.size())
            return false;
        for (qsizetype e = 0; e < A[s].entries.size(); ++e)
            if (A[s].entries[e].name != B[s].entries[e].name || A[s].entries[e].text != B[s].entries[e].text)
                return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* AData, size_t ASize)
{
    const TLanguageFileContent read = ParseLanguageFile(FuzzBytes(AData, ASize));
    const QByteArray written = FormatLanguageFile(read.sections);
    FUZZ_CHECK(written.startsWith("\xFF\xFE"));
    const TLanguageFileContent reread = ParseLanguageFile(written);
    FUZZ_CHECK(SameSections(read.sections, reread.sections));
    FUZZ_CHECK(reread.warnings == read.warnings);
    return 0;
}
