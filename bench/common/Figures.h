// What the benchmark programs share to report their figures: medians over
// rounds and the table of goals.
#pragma once

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace benchfigures {

// -1 for no values.
inline double Median(std::vector<double> Values)
{
    if (Values.empty())
        return -1;
    std::sort(Values.begin(), Values.end());
    const std::size_t Middle = Values.size() / 2;
    return Values.size() % 2 ? Values[Middle] : (Values[Middle - 1] + Values[Middle]) / 2;
}

// The smallest and the largest of Values; -1 for both for no values.
inline std::pair<double, double> Range(const std::vector<double>& Values)
{
    if (Values.empty())
        return {-1, -1};
    const auto [Least, Most] = std::minmax_element(Values.begin(), Values.end());
    return {*Least, *Most};
}

struct TGoal {
    std::string What;
    double Value;  // negative: not measured
    double Bound;
    bool AtMost = false;
};

// One line per goal: the measured value and whether it is met.
inline void PrintGoals(const std::vector<TGoal>& Goals)
{
    std::printf("\n%-64s %8s %8s\n", "goal", "measured", "");
    for (const TGoal& Goal : Goals) {
        if (Goal.Value < 0) {
            std::printf("%-64s %8s\n", Goal.What.c_str(), "n/a");
            continue;
        }
        const bool Met = Goal.AtMost ? Goal.Value <= Goal.Bound : Goal.Value >= Goal.Bound;
        std::printf("%-64s %8.2f %8s\n", Goal.What.c_str(), Goal.Value, Met ? "met" : "MISSED");
    }
}

}  // namespace benchfigures
