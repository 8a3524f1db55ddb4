#include "workflows/DetectionProgress.h"

#include <cmath>
#include <cstdint>

DetectionPlan PlanDetection(int speedCount, int parityCount, double minimum, double maximum)
{
    DetectionPlan plan;
    plan.attempts = static_cast<int16_t>(speedCount * parityCount);
    plan.range = ProgressValueOf(maximum - minimum);
    plan.step = plan.attempts > 0 ? double(plan.range) / plan.attempts : 0.0;
    return plan;
}

int ProgressValueOf(double position)
{
    // nearbyint rounds in the default mode, to nearest with ties to even.
    return static_cast<int>(std::nearbyint(position));
}
