#pragma once

// The mail-check timer's interval for a number of minutes: minutes × 60000 ms. Minutes that
// would not fit a timer's interval count as the most that does (35,791); 0 or less gives 0,
// which means no timer checks.
constexpr int mailCheckIntervalMs(int minutes) {
    constexpr int MaxMinutes = 35791;
    if (minutes <= 0)
        return 0;
    return (minutes > MaxMinutes ? MaxMinutes : minutes) * 60000;
}
