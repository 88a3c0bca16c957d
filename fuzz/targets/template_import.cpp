// libFuzzer target: template bytes through import, the match-ready form and a comparison (checkTemplateInput).

#include <cstdio>
#include <cstdlib>

#include "fuzz/TemplateInput.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string problem = gp::fuzz::checkTemplateInput({data, size});
    if (!problem.empty()) {
        std::fprintf(stderr, "%s\n", problem.c_str());
        std::abort();
    }
    return 0;
}
