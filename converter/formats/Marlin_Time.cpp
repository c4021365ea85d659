/*
 * Computes how long a two-part axis move takes by simulating a motion planner and its step-timer
 * interrupt. Both moves are first queued as blocks with an acceleration, plateau and deceleration
 * profile. The queue is then drained one simulated interrupt at a time, and the timer periods are
 * summed and converted to seconds. Planning must finish before draining starts, because the second
 * move changes the speed at which the first one ends. All state lives in one simulator object
 * created per call.
 */
#include "formats/Marlin_Time.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Slots in the ring of blocks. Equal head and tail mean an empty queue, so at most 31 slots can be
// in use; a run queues no more than two.
constexpr int kBlockCount = 32;
// Speed, in units per second, at which the newest block must end, since nothing is known to follow
// it.
constexpr float kMinimumPlannerSpeed = 0.05f;
// Longest move simulated: far beyond any platform travel, short enough that
// a run ends in well under a second.
constexpr double kMaxSteps = double(1 << 24);

// One queued move. The planner fills it in, the trapezoid calculation sets its step limits and
// rates, and the simulated interrupt consumes it. Rates count steps per second, speeds count units
// per second.
struct MoveBlock
{
    int64_t steps = 0;
    uint64_t step_event_count = 0;
    // Steps up to and including this one accelerate; those after decelerate_after slow down, and
    // those between run at nominal_rate.
    int64_t accelerate_until = 0;
    int64_t decelerate_after = 0;
    // Acceleration in fixed point: steps per second squared times 2^24 / 2000000. Multiplied by
    // elapsed 2 MHz ticks and shifted right by 24, it gives the change in step rate.
    int64_t acceleration_rate = 0;
    float nominal_speed = 0;
    float entry_speed = 0;
    // Upper limit for entry_speed, which the passes over the queue may lower or raise again.
    float max_entry_speed = 0;
    float millimeters = 0;
    float acceleration = 0;
    // Set when entry_speed changed and the step profile has to be computed again.
    uint8_t recalculate_flag = 0;
    // 1 when the block is long enough to slow from its nominal speed to the minimum speed, so its
    // neighbours need not limit it.
    uint8_t nominal_length_flag = 0;
    uint64_t nominal_rate = 0;
    uint64_t initial_rate = 0;
    uint64_t final_rate = 0;
    uint64_t acceleration_st = 0;
    // Set once execution has begun; from then on the profile must not change.
    uint8_t busy = 0;
};

// Steps needed to change between two rates, from v^2 = u^2 + 2as. From 120 to 1600 steps/s at
// 80000 steps/s^2 it gives 15.91. Slowing down takes a negative acceleration, which keeps the
// result positive.
float estimate_acceleration_distance_tmp(float initial, float target, float acceleration)
{
    if (acceleration == 0)
        return 0;
    return (target * target - initial * initial) / (2 * acceleration);
}

// Distance from the start at which a ramp up from initial meets the ramp down to final. Equal end
// rates give exactly half the distance.
float intersection_distance_tmp(float initial, float final, float acceleration, float distance)
{
    if (acceleration == 0)
        return 0;
    return (2 * acceleration * distance - initial * initial + final * final) / (4 * acceleration);
}

// Highest speed from which target can still be reached within distance. Callers pass a negative
// acceleration, so the root's argument grows: -100, 0.05 and a distance of 5 give about 31.6.
float max_allowable_speed_tmp(float acceleration, float target, float distance)
{
    return std::sqrt(target * target - 2 * acceleration * distance);
}

uint8_t next_block_index_tmp(uint8_t index)
{
    return static_cast<uint8_t>((index + 1) % kBlockCount);
}

uint8_t prev_block_index_tmp(uint8_t index)
{
    // Adding kBlockCount - 1 instead of subtracting 1 keeps the operand non-negative, so index 0
    // leads to 31.
    return static_cast<uint8_t>((index + kBlockCount - 1) % kBlockCount);
}

// One run of the planner and the step interrupt; each run starts clean.
class StepperSim
{
public:
    explicit StepperSim(const StepperConfig& config) { Config_step_Default_tmp(config); }

    // Queues both moves, then executes them. The first uses the given mode; the second uses mode
    // 1, which lets it enter at the first move's speed without stopping. Returns seconds, or NaN
    // when either move is rejected.
    float run(uint8_t firstMode, float lengthA, float speedA, float lengthB, float speedB)
    {
        plan_init_tmp();
        next_continue_flag_tmp = firstMode;
        if (!plan_buffer_line_tmp(lengthA, speedA / config_.speed_divisor))
            return std::numeric_limits<float>::quiet_NaN();
        next_continue_flag_tmp = 1;
        if (!plan_buffer_line_tmp(lengthB, speedB / config_.speed_divisor))
            return std::numeric_limits<float>::quiet_NaN();
        next_continue_flag_tmp = 0;
        // Every call completes at least one step of the block at the tail, so the loop ends.
        while (blocks_queued_tmp())
            plan_buffer_run();
        // A clock of 72 with a prescaler of 35 gives 2 ticks per microsecond, so 4000000 ticks
        // become 2 seconds.
        const double ticksPerMicrosecond =
            double(config_.timer_clock_mhz) / double(config_.timer_prescaler + 1);
        return static_cast<float>(double(TIM_tol) / ticksPerMicrosecond / 1000 / 1000);
    }

private:
    void Config_step_Default_tmp(const StepperConfig& config)
    {
        config_ = config;
        axis_steps_per_unit_tmp = config.steps_per_unit;
        max_feedrate_tmp = config.max_feedrate;
        max_acceleration_units_per_sq_second_tmp = config.max_acceleration;
        // Configured acceleration limit in steps per second squared, the form in which blocks are
        // capped.
        axis_steps_per_sqr_second_tmp =
            static_cast<uint64_t>(config.max_acceleration * config.steps_per_unit);
    }

    void plan_init_tmp()
    {
        block_buffer_head_tmp = block_buffer_tail_tmp = 0;
        position_tmp = 0;
        previous_speed_tmp = previous_nominal_speed_tmp = 0;
        TIM_tol = 0;
        current_position_tmp = 0;
        current_block_tmp = nullptr;
    }

    bool blocks_queued_tmp() const { return block_buffer_head_tmp != block_buffer_tail_tmp; }

    // Marks the oldest block as executing but leaves it in the queue;
    // plan_discard_current_block_tmp removes it after its last step.
    MoveBlock* plan_get_current_block_tmp()
    {
        if (!blocks_queued_tmp())
            return nullptr;
        MoveBlock* block = &block_buffer_tmp[block_buffer_tail_tmp];
        block->busy = 1;
        return block;
    }

    void plan_discard_current_block_tmp()
    {
        if (blocks_queued_tmp())
            block_buffer_tail_tmp = next_block_index_tmp(block_buffer_tail_tmp);
    }

    // False when the move cannot be simulated (not finite or too long).
    bool plan_buffer_line_tmp(float distance, float speed)
    {
        if (!std::isfinite(distance) || !std::isfinite(speed))
            return false;
        // The target is rounded from the accumulated position, so rounding errors do not add up.
        // At 10 steps per unit, two moves of 1.25 end at steps 13 and 25, making 13 and 12 steps.
        current_position_tmp += distance;
        const double targetSteps = std::round(double(current_position_tmp * axis_steps_per_unit_tmp));
        // Written as a negated comparison so that NaN is rejected too, and placed before the cast
        // because an out-of-range double has no defined integer value.
        if (!(std::fabs(targetSteps - double(position_tmp)) <= kMaxSteps))
            return false;
        const int64_t target = static_cast<int64_t>(targetSteps);

        MoveBlock* block = &block_buffer_tmp[block_buffer_head_tmp];
        block->busy = 0;
        block->steps = target > position_tmp ? target - position_tmp : position_tmp - target;
        block->step_event_count = static_cast<uint64_t>(block->steps);
        // Such a short move is accepted without queueing a block. position_tmp stays behind, so
        // its steps join the next move: 5 skipped steps followed by 100 give a block of 105.
        if (block->step_event_count <= 5)
            return true;

        // The length is taken back from whole steps, so speed, rate and acceleration all describe
        // the distance really stepped.
        const float signedLength = float(target - position_tmp) / axis_steps_per_unit_tmp;
        block->millimeters = std::fabs(signedLength);
        // 0 for a run's first move and 1 for its second, or 0 again when the first was too short
        // to queue.
        const int queued = (block_buffer_head_tmp - block_buffer_tail_tmp + kBlockCount) % kBlockCount;

        // The inverse of the move's duration. 4000 steps over 5 units at speed 2 give 0.4 per
        // second and a nominal_rate of 1600.
        float inverseSecond = speed / block->millimeters;
        const long segmentTime = std::lround(1000000.0 / inverseSecond);
        // With 2 to 15 moves waiting, a very short move is stretched to keep the queue from
        // running dry: 10000 microseconds with 2 queued become 20000.
        if (queued >= 2 && queued <= 15 && segmentTime < minsegmenttime_tmp)
            inverseSecond = 1000000.0 / double(segmentTime + std::lround(2.0 * (minsegmenttime_tmp - segmentTime) / queued));

        block->nominal_speed = block->millimeters * inverseSecond;
        block->nominal_rate = static_cast<uint64_t>(std::ceil(block->step_event_count * inverseSecond));
        float signedSpeed = inverseSecond * signedLength;

        // Speed and step rate are scaled by the same factor so that they keep describing the same
        // motion: a limit of 5 for a speed of 10 halves both.
        if (std::fabs(signedSpeed) > max_feedrate_tmp) {
            const double factor = max_feedrate_tmp / std::fabs(double(signedSpeed));
            if (factor < 1.0) {
                block->nominal_speed = static_cast<float>(block->nominal_speed * factor);
                signedSpeed = static_cast<float>(signedSpeed * factor);
                block->nominal_rate = static_cast<uint64_t>(block->nominal_rate * factor);
            }
        }

        const float stepsPerUnit = block->step_event_count / block->millimeters;
        // At 800 steps per unit the default of 100 asks for 80000 steps/s^2. A configured maximum
        // of 50 lowers that to 40000, and acceleration is then derived from the capped value as
        // 50.
        block->acceleration_st = static_cast<uint64_t>(std::ceil(acceleration_tmp * stepsPerUnit));
        block->acceleration_st = std::min(block->acceleration_st, axis_steps_per_sqr_second_tmp);
        block->acceleration = block->acceleration_st / stepsPerUnit;
        block->acceleration_rate = static_cast<int64_t>(block->acceleration_st * 8.388608);

        // Speed at which the axis may start or stop without a ramp: half the jerk limit, 0.025
        // here, and never above the move's own nominal speed.
        float vmaxJunction = max_xy_jerk_tmp * 0.5f;
        if (std::fabs(signedSpeed) > max_z_jerk_tmp * 0.5f)
            vmaxJunction = std::min(vmaxJunction, max_z_jerk_tmp * 0.5f);
        vmaxJunction = std::min(vmaxJunction, block->nominal_speed);

        float exitSpeed = vmaxJunction;
        const bool continuing = queued >= 2 && previous_nominal_speed_tmp > 0.0001f;
        if (continuing) {
            if (next_continue_flag_tmp == 2)
                vmaxJunction = block->nominal_speed;
            float factor = 1.0f;
            const float jerk = std::fabs(signedSpeed - previous_speed_tmp);
            if (next_continue_flag_tmp == 0 && jerk > max_z_jerk_tmp)
                factor = std::min(1.0f, max_z_jerk_tmp / jerk);
            block->max_entry_speed = std::min(previous_nominal_speed_tmp, factor * block->nominal_speed);
            exitSpeed = vmaxJunction;
        } else if (next_continue_flag_tmp == 2) {
            block->max_entry_speed = vmaxJunction;
            exitSpeed = block->nominal_speed;
        } else if (next_continue_flag_tmp == 1) {
            // Mode 1 joins this move to the one before: it may enter as fast as the slower of the
            // two nominal speeds allows.
            block->max_entry_speed = std::min(previous_nominal_speed_tmp, block->nominal_speed);
            exitSpeed = vmaxJunction;
        } else {
            block->max_entry_speed = vmaxJunction;
            exitSpeed = vmaxJunction;
        }

        // Even if no further move arrives, the block must be able to slow to the minimum speed
        // within its own length, which limits its entry speed.
        const float allowed =
            max_allowable_speed_tmp(-block->acceleration, kMinimumPlannerSpeed, block->millimeters);
        block->entry_speed = std::min(block->max_entry_speed, allowed);
        // The block is too short to brake from its nominal speed. At acceleration 100, one unit of
        // travel allows about 14.1, so a speed of 20 is reduced to that.
        if (allowed < block->nominal_speed) {
            block->nominal_speed = allowed;
            block->nominal_length_flag = 0;
        } else {
            block->nominal_length_flag = 1;
        }
        block->recalculate_flag = 1;

        previous_speed_tmp = signedSpeed;
        previous_nominal_speed_tmp = block->nominal_speed;

        // This profile is provisional: planner_recalculate_tmp below computes the newest block
        // again with the minimum speed as its exit.
        calculate_trapezoid_for_block_tmp(block, block->entry_speed / block->nominal_speed,
                                          exitSpeed / block->nominal_speed);
        // The head moves before the recalculation so that the passes, which stop at the head,
        // include the new block.
        block_buffer_head_tmp = next_block_index_tmp(block_buffer_head_tmp);
        position_tmp = target;
        planner_recalculate_tmp();
        return true;
    }

    // Turns entry and exit speeds, given as fractions of nominal speed, into step limits. With
    // 4000 steps, nominal rate 1600, both end rates 120 and acceleration 80000, it accelerates for
    // 16 steps and decelerates for 15. That gives accelerate_until 16 and decelerate_after 3985.
    void calculate_trapezoid_for_block_tmp(MoveBlock* block, float entryFactor, float exitFactor)
    {
        // Rates below 120 steps/s are raised to 120, so a block entered near standstill does not
        // begin with extremely long periods.
        const uint64_t initialRate =
            std::max<uint64_t>(120, static_cast<uint64_t>(std::ceil(entryFactor * block->nominal_rate)));
        const uint64_t finalRate =
            std::max<uint64_t>(120, static_cast<uint64_t>(std::ceil(exitFactor * block->nominal_rate)));
        const float acceleration = float(block->acceleration_st);
        int64_t accelerateSteps = static_cast<int64_t>(std::ceil(
            estimate_acceleration_distance_tmp(initialRate, block->nominal_rate, acceleration)));
        const int64_t decelerateSteps = static_cast<int64_t>(std::floor(
            estimate_acceleration_distance_tmp(block->nominal_rate, finalRate, -acceleration)));
        int32_t plateau = static_cast<int32_t>(block->step_event_count - accelerateSteps - decelerateSteps);
        // The ramps overlap, so nominal rate is never reached and deceleration follows
        // acceleration directly. For 20 steps with equal end rates the peak lies at step 10. The
        // clamp covers end rates so far apart that the ramps would meet outside the block.
        if (plateau < 0) {
            accelerateSteps = static_cast<int64_t>(std::ceil(intersection_distance_tmp(
                initialRate, finalRate, acceleration, float(block->step_event_count))));
            accelerateSteps = std::clamp<int64_t>(accelerateSteps, 0, int64_t(block->step_event_count));
            plateau = 0;
        }
        if (block->busy)
            return;
        block->accelerate_until = accelerateSteps;
        block->decelerate_after = accelerateSteps + plateau;
        block->initial_rate = initialRate;
        block->final_rate = finalRate;
    }

    // Works from newer to older: a block too short to brake freely may enter only as fast as it
    // can slow to the next block's entry speed. Otherwise it gets its full max_entry_speed.
    void planner_reverse_pass_tmp_kernel_tmp(MoveBlock* current, const MoveBlock* next)
    {
        if (!current || !next || current->entry_speed == current->max_entry_speed)
            return;
        if (!current->nominal_length_flag && current->max_entry_speed > next->entry_speed)
            current->entry_speed = std::min(current->max_entry_speed,
                                            max_allowable_speed_tmp(-current->acceleration,
                                                                    next->entry_speed,
                                                                    current->millimeters));
        else
            current->entry_speed = current->max_entry_speed;
        current->recalculate_flag = 1;
    }

    void planner_reverse_pass_tmp()
    {
        const int queued = (block_buffer_head_tmp - block_buffer_tail_tmp + kBlockCount) % kBlockCount;
        if (queued <= 3)
            return;
        uint8_t index = static_cast<uint8_t>((block_buffer_head_tmp + kBlockCount - 3) % kBlockCount);
        MoveBlock* window[3] = {nullptr, nullptr, nullptr};
        // The window slides towards the tail and the kernel adjusts its middle block. The tail
        // block only ever fills window[0], so its entry speed, possibly already in execution,
        // stays unchanged.
        while (index != block_buffer_tail_tmp) {
            index = prev_block_index_tmp(index);
            window[2] = window[1];
            window[1] = window[0];
            window[0] = &block_buffer_tmp[index];
            planner_reverse_pass_tmp_kernel_tmp(window[1], window[2]);
        }
    }

    // Works from older to newer: when the previous block is short and speeds up, the current block
    // cannot be entered faster than the previous one can accelerate over its length.
    void planner_forward_pass_tmp_kernel_tmp(const MoveBlock* previous, MoveBlock* current)
    {
        if (!previous || !current || previous->nominal_length_flag ||
            !(previous->entry_speed < current->entry_speed))
            return;
        const float entry = std::min(current->entry_speed,
                                     max_allowable_speed_tmp(-previous->acceleration,
                                                             previous->entry_speed,
                                                             previous->millimeters));
        if (entry != current->entry_speed) {
            current->entry_speed = entry;
            current->recalculate_flag = 1;
        }
    }

    void planner_forward_pass_tmp()
    {
        MoveBlock* previous = nullptr;
        for (uint8_t index = block_buffer_tail_tmp; index != block_buffer_head_tmp;
             index = next_block_index_tmp(index)) {
            MoveBlock* current = &block_buffer_tmp[index];
            planner_forward_pass_tmp_kernel_tmp(previous, current);
            previous = current;
        }
    }

    // Each block must exit at the speed at which its successor enters. Both speeds are divided by
    // the block's own nominal speed, because its nominal_rate is the scale for the resulting
    // rates.
    void planner_recalculate_tmp_trapezoids_tmp()
    {
        MoveBlock* current = nullptr;
        MoveBlock* next = nullptr;
        for (uint8_t index = block_buffer_tail_tmp; index != block_buffer_head_tmp;
             index = next_block_index_tmp(index)) {
            current = next;
            next = &block_buffer_tmp[index];
            if (current && (current->recalculate_flag || next->recalculate_flag)) {
                calculate_trapezoid_for_block_tmp(current, current->entry_speed / current->nominal_speed,
                                                  next->entry_speed / current->nominal_speed);
                current->recalculate_flag = 0;
            }
        }
        // The loop leaves the newest block in next. It has no successor, so it ends at the minimum
        // speed and is computed every time.
        if (next) {
            calculate_trapezoid_for_block_tmp(next, next->entry_speed / next->nominal_speed,
                                              kMinimumPlannerSpeed / next->nominal_speed);
            next->recalculate_flag = 0;
        }
    }

    void planner_recalculate_tmp()
    {
        // The order matters: the reverse pass limits entry speeds by braking distance, the forward
        // pass by what acceleration can reach, and the profiles need the final values.
        planner_reverse_pass_tmp();
        planner_forward_pass_tmp();
        planner_recalculate_tmp_trapezoids_tmp();
    }

    void trapezoid_generator_reset_tmp()
    {
        deceleration_time_tmp = 0;
        // Both timer calls write step_loops_tmp. The initial rate must come last, because the
        // block starts with that many steps per interrupt.
        TIME_nominal_tmp = calc_timer_tmp(static_cast<uint32_t>(current_block_tmp->nominal_rate), &step_loops_tmp);
        acc_step_rate_tmp = static_cast<uint16_t>(current_block_tmp->initial_rate);
        acceleration_time_tmp = calc_timer_tmp(acc_step_rate_tmp, &step_loops_tmp);
    }

    // One simulated step-timer interrupt.
    void plan_buffer_run()
    {
        if (!current_block_tmp) {
            current_block_tmp = plan_get_current_block_tmp();
            if (!current_block_tmp)
                return;
            trapezoid_generator_reset_tmp();
            step_events_completed_tmp = 0;
            counter_z_tmp = -static_cast<int64_t>(current_block_tmp->step_event_count / 2);
        }
        MoveBlock* block = current_block_tmp;
        // One interrupt may make several steps at high rates. The break keeps the last group from
        // running past the end of the block.
        for (int i = 0; i < step_loops_tmp; ++i) {
            counter_z_tmp += block->steps;
            if (counter_z_tmp > 0)
                counter_z_tmp -= static_cast<int64_t>(block->step_event_count);
            step_events_completed_tmp += 1;
            if (step_events_completed_tmp >= block->step_event_count)
                break;
        }

        uint16_t period;
        if (int64_t(step_events_completed_tmp) <= block->accelerate_until) {
            // The rate follows elapsed ticks, not steps. From 120 steps/s at 80000 steps/s^2, the
            // first period of 16665 ticks adds 666, so the next rate is 786 and its period 2543
            // ticks.
            uint16_t rate = static_cast<uint16_t>(
                (uint64_t(block->acceleration_rate) * acceleration_time_tmp) >> 24);
            rate = static_cast<uint16_t>(rate + static_cast<uint16_t>(block->initial_rate));
            if (rate > block->nominal_rate)
                rate = static_cast<uint16_t>(block->nominal_rate);
            // Remembered as the rate actually reached; deceleration starts from it even if the
            // block never got to nominal rate.
            acc_step_rate_tmp = rate;
            period = calc_timer_tmp(rate, &step_loops_tmp);
            acceleration_time_tmp += period;
        } else if (int64_t(step_events_completed_tmp) <= block->decelerate_after) {
            period = TIME_nominal_tmp;
        } else {
            const uint16_t slowdown = static_cast<uint16_t>(
                (uint64_t(block->acceleration_rate) * deceleration_time_tmp) >> 24);
            // Comparing first prevents the unsigned subtraction from wrapping, and the maximum
            // below keeps the rate from falling under final_rate.
            uint64_t rate = acc_step_rate_tmp < slowdown ? block->final_rate
                                                        : uint64_t(acc_step_rate_tmp - slowdown);
            rate = std::max(rate, block->final_rate);
            period = calc_timer_tmp(static_cast<uint32_t>(rate), &step_loops_tmp);
            deceleration_time_tmp += period;
        }
        TIM_tol += period;

        // Dropping the block here makes the next interrupt fetch its successor and restart the
        // ramp times. Ticks already summed are kept.
        if (step_events_completed_tmp >= block->step_event_count) {
            current_block_tmp = nullptr;
            plan_discard_current_block_tmp();
        }
    }

    StepperConfig config_;
    MoveBlock block_buffer_tmp[kBlockCount];
    uint8_t block_buffer_head_tmp = 0;
    uint8_t block_buffer_tail_tmp = 0;
    // Steps reached by the queued moves. current_position_tmp holds the requested position in
    // units, which can be ahead by a skipped short move.
    int64_t position_tmp = 0;
    float current_position_tmp = 0;
    float previous_speed_tmp = 0;
    float previous_nominal_speed_tmp = 0;
    uint8_t next_continue_flag_tmp = 0;

    float axis_steps_per_unit_tmp = 0;
    float max_feedrate_tmp = 0;
    uint32_t max_acceleration_units_per_sq_second_tmp = 0;
    uint64_t axis_steps_per_sqr_second_tmp = 0;
    // Requested acceleration in units per second squared, before the configured maximum is
    // applied.
    float acceleration_tmp = 100.0f;
    // In microseconds.
    long minsegmenttime_tmp = 20000;
    float max_xy_jerk_tmp = 0.05f;
    float max_z_jerk_tmp = 0.05f;

    MoveBlock* current_block_tmp = nullptr;
    uint64_t step_events_completed_tmp = 0;
    int64_t counter_z_tmp = 0;
    uint8_t step_loops_tmp = 1;
    // Ticks since the block's ramp began, the time base of the acceleration formula; deceleration
    // has its own count starting at 0.
    uint64_t acceleration_time_tmp = 0;
    uint64_t deceleration_time_tmp = 0;
    uint16_t acc_step_rate_tmp = 0;
    uint16_t TIME_nominal_tmp = 0;
    uint64_t TIM_tol = 0;  // wider than the firmware's counter: long moves must not wrap
};

}  // namespace

// Converts a step rate into a timer period of 2 MHz ticks, less one. Above 10000 steps/s it puts
// several steps into one interrupt and divides the rate to match: 15000 becomes 2 steps at 7500
// interrupts per second, a period of 265.
uint16_t calc_timer_tmp(uint32_t stepRate, uint8_t* stepLoops)
{
    uint32_t r;
    if (stepRate > 90000) {
        *stepLoops = 16;
        return 1307;
    }
    if (stepRate > 80000) {
        *stepLoops = 16;
        r = (stepRate >> 4) & 0xFFF;
    } else if (stepRate > 40000) {
        *stepLoops = 8;
        r = std::max<uint32_t>(32, (stepRate >> 3) & 0x1FFF);
    } else if (stepRate > 20000) {
        *stepLoops = 4;
        r = stepRate >> 2;
    } else if (stepRate > 10000) {
        *stepLoops = 2;
        r = stepRate >> 1;
    } else {
        *stepLoops = 1;
        // The floor of 32 avoids division by zero and keeps the longest period, 62499, within 16
        // bits.
        r = std::max<uint32_t>(32, stepRate);
    }
    return static_cast<uint16_t>(2000000 / r - 1);
}

// Seconds for two consecutive moves, the first planned in mode 2; NaN when one cannot be
// simulated. Speeds are divided by the configuration's speed_divisor first.
float Step_up_time(float lengthA, float speedA, float lengthB, float speedB, StepperConfig config)
{
    return StepperSim(config).run(2, lengthA, speedA, lengthB, speedB);
}

// Same procedure with the first move in mode 0, which plans it to begin and end at the junction
// speed until the second move is joined on.
float Step_down_time(float lengthA, float speedA, float lengthB, float speedB, StepperConfig config)
{
    return StepperSim(config).run(0, lengthA, speedA, lengthB, speedB);
}
