#pragma once

// Closed-form timings of one platform motion. a is the acceleration, s the
// distance, v the target speed, vs the start speed. Several primitives leave
// the speed at the end of their motion in speed_half for the next one.
extern float speed_half;

float move_time_cal(float a, float s, float v);
float move_time_cal1(float a, float s, float v);
float move_time_cal_v0(float a, float s, float v, float vs);
// kind 0: ramp and cruise; 1: then brake to rest; 2: then brake to 0.2 v.
float move_time_cal2(float a, float vs, float s, float v, int kind);
float move_time_cal_sym(float a, float s, float v);
float move_time_cal_v0_reserve(float a, float s, float v, float vs);
float move_v0_time_cal(float a, float s, float v, float q, float vq);
float move_time_cal_finish(float a, float v);
