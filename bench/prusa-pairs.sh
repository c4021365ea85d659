# Shared by the comparison scripts (sourced, not run): installs the
# comparison slicer, runs a command measuring its wall time and peak memory,
# and prints the pairs' ratios and their median.

install_prusa() {
  if ! command -v prusa-slicer >/dev/null 2>&1; then
    local sudo=""
    if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends prusa-slicer
  fi
}

# measure LABEL COMMAND...: runs the command with its output kept in
# $results.LABEL.log (shown when it fails), appends "LABEL WALL_SECONDS
# PEAK_MB EXIT" to $results and prints the figures with the load average
# seen just before the start.
measure() {
  local label=$1
  shift
  python3 - "$label" "$results" "$@" <<'PY'
import resource, subprocess, sys, time
label, results, command = sys.argv[1], sys.argv[2], sys.argv[3:]
with open("/proc/loadavg") as f:
    load = f.read().split()[0]
start = time.monotonic()
run = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
wall = time.monotonic() - start
peak = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss / 1024.0
with open(results + "." + label + ".log", "w") as f:
    f.write(run.stdout)
if run.returncode != 0:
    sys.stdout.write(run.stdout)
print("  %-7s load %5s  wall %7.2f s  peak memory %7.0f MB  exit %d" % (label, load, wall, peak, run.returncode))
with open(results, "a") as f:
    f.write("%s %.4f %.1f %d\n" % (label, wall, peak, run.returncode))
sys.exit(run.returncode)
PY
}

# prusa_export MODEL OUTPUT RES_X RES_Y PIXEL_MM LAYER_MM: the same printer
# (landscape, no supports, no pad), the model in the middle of the plate.
prusa_command() {
  local model=$1 output=$2 res_x=$3 res_y=$4 pixel=$5 layer=$6
  local width depth
  width=$(python3 -c "print($res_x * $pixel)")
  depth=$(python3 -c "print($res_y * $pixel)")
  echo prusa-slicer --export-sla --printer-technology SLA \
    --bed-shape "0x0,${width}x0,${width}x${depth},0x${depth}" \
    --center "$(python3 -c "print($width / 2)"),$(python3 -c "print($depth / 2)")" \
    --display-width "$width" --display-height "$depth" \
    --display-pixels-x "$res_x" --display-pixels-y "$res_y" --display-orientation landscape \
    --layer-height "$layer" --initial-layer-height "$layer" \
    --no-supports-enable --no-pad-enable --output "$output" "$model"
}

# summarize [FIRST SECOND]: prints every pair's ratio FIRST / SECOND (ours /
# theirs unless named) and the median of them, from the lines measure() wrote
# (FIRST, SECOND, FIRST, SECOND ...).
summarize() {
  python3 - "$results" "${1:-ours}" "${2:-theirs}" <<'PY'
import statistics, sys
results, first, second = sys.argv[1:4]
rows = [line.split() for line in open(results)]
firsts = [r for r in rows if r[0] == first]
seconds = [r for r in rows if r[0] == second]
ratios = []
for i, (a, b) in enumerate(zip(firsts, seconds), 1):
    ratio = float(a[1]) / float(b[1])
    memory = float(a[2]) / float(b[2])
    ratios.append(ratio)
    print("pair %d: wall %s / %s %.3f, peak memory %s / %s %.2f" % (i, first, second, ratio, first, second, memory))
if ratios:
    print("median wall ratio %s / %s: %.3f over %d pairs" % (first, second, statistics.median(ratios), len(ratios)))
PY
}
