#pragma once

#include <cstdint>

// Motion settings of the simulated printer firmware.
struct StepperConfig
{
    float steps_per_unit = 1600.0f;
    float max_feedrate = 5.0f;
    uint32_t max_acceleration = 2;  // length units per s^2
    uint32_t speed_divisor = 4;
    uint32_t timer_clock_mhz = 168;
    uint32_t timer_prescaler = 21;
};

// Duration in seconds of a lift (Step_up_time) or retract (Step_down_time)
// made of two segments, replayed through the firmware's trapezoid planner
// and step-timer interrupt. NaN when the inputs are not finite or the move
// is too long to simulate.
float Step_up_time(float lengthA, float speedA, float lengthB, float speedB,
                   StepperConfig config = StepperConfig());
float Step_down_time(float lengthA, float speedA, float lengthB, float speedB,
                     StepperConfig config = StepperConfig());

// Timer period for a step rate; stepLoops receives the steps per period.
uint16_t calc_timer_tmp(uint32_t stepRate, uint8_t* stepLoops);
