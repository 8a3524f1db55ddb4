#pragma once

// The detection's progress arithmetic: every parity of one speed before the next speed,
// the bar advancing by range / attempts per attempt.
struct DetectionPlan {
    int attempts = 0; // speeds x parities, as a 16-bit product
    int range = 0;    // maximum - minimum, rounded
    double step = 0;  // range / attempts
};

DetectionPlan PlanDetection(int speedCount, int parityCount, double minimum, double maximum);

// A position rounded to the nearest whole number, a tie going to the even one.
int ProgressValueOf(double position);
