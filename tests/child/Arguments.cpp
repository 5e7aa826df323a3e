#include <cstdio>
#include <cstdlib>

#include "Modes.h"

namespace child {

void Usage(const std::string& Message)
{
    std::fprintf(stderr, "cps_child: %s\n", Message.c_str());
    std::fflush(stderr);
    std::exit(2);
}

unsigned long long NumberArgument(const TArguments& Args, std::size_t Index, unsigned long long Default)
{
    if (Index >= Args.size())
        return Default;
    const std::string& Text = Args[Index];
    char* End = nullptr;
    const unsigned long long Value = std::strtoull(Text.c_str(), &End, 10);
    if (Text.empty() || *End != '\0' || Text[0] == '-')
        Usage("not a number: " + Text);
    return Value;
}

TStreams StreamArgument(const TArguments& Args, std::size_t Index)
{
    const std::string Name = Index < Args.size() ? Args[Index] : "stdout";
    if (Name == "stdout")
        return {true, false};
    if (Name == "stderr")
        return {false, true};
    if (Name == "both")
        return {true, true};
    Usage("not a stream: " + Name);
}

}  // namespace child
