#!/usr/bin/env bash
# What CI pays for the current commit on a machine of 2 cores: clones the
# commit into a temporary folder and runs .ci/run there on cores 0 and 1, once
# with an empty compiler cache (cold) and once more from a second clone in
# another folder that uses the cache the first one filled (warm), as CI does
# after a developer has built the same commit elsewhere. The cache is a
# temporary one of this script's own, so the figures never depend on what the
# machine's shared cache holds, and that cache is left as it is.
#
#   scripts/ci-cost.sh [--keep] [--cores 0,1]
#
# Prints, for each run, the wall time from clone to the tests' last line, the
# build's CPU-seconds (user + system of the configure and compile steps), the
# tests' wall time and the cache's hit rate. The logs stay in the temporary
# folder, which is removed at the end unless --keep.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
keep=0
cores=0,1
while [ $# -gt 0 ]; do
  case "$1" in
    --keep) keep=1 ;;
    --cores) cores=$2; shift ;;
    *) echo "usage: $0 [--keep] [--cores LIST]" >&2; exit 2 ;;
  esac
  shift
done
ncores=$(taskset -c "$cores" nproc)
commit=$(git -C "$root" rev-parse HEAD)
work=$(mktemp -d /tmp/his-ci-cost.XXXXXX)
cleanup() {
  if [ "$keep" -eq 1 ]; then
    echo "kept: $work"
  else
    rm -rf "$work"
  fi
}
trap cleanup EXIT
export CCACHE_DIR=$work/ccache
rm -rf "$CCACHE_DIR"
mkdir -p "$CCACHE_DIR"
# The machine's own settings (a larger cache, say) do not apply to this cache.
export CCACHE_CONFIGPATH=$CCACHE_DIR/ccache.conf
printf 'max_size = 20G\n' >"$CCACHE_CONFIGPATH"
loc=$(git -C "$root" ls-files -- '*.cpp' '*.h' | (cd "$root" && xargs cat) | wc -l)

# run NAME: clones the commit into $work/NAME/wardfold and runs .ci/run there.
# The build comes first on its own so that its CPU time can be told from the
# tests'; .ci/run then finds it built and only runs the tests.
run() {
  local name=$1 dir=$work/$1/wardfold log=$work/$1.log
  mkdir -p "$work/$1"
  ccache --zero-stats >/dev/null
  local t0 t1 t2 b_user b_sys
  t0=$(date +%s.%N)
  git clone -q --no-checkout "$root" "$dir"
  git -C "$dir" checkout -q "$commit"
  local times_file=$work/$1.times
  # %U and %S include every process the build waits for (compiler, linker).
  (cd "$dir" && /usr/bin/time -f '%U %S' -o "$times_file" \
     taskset -c "$cores" bash -c 'bash scripts/install-deps.sh && bash scripts/build.sh') >"$log" 2>&1 \
    || { echo "$name: build failed, see $log" >&2; keep=1; return 1; }
  t1=$(date +%s.%N)
  (cd "$dir" && taskset -c "$cores" bash .ci/run) >>"$log" 2>&1 \
    || { echo "$name: .ci/run failed, see $log" >&2; keep=1; return 1; }
  t2=$(date +%s.%N)
  read -r b_user b_sys <"$times_file"
  local stats hits misses
  stats=$(ccache --print-stats)
  hits=$(awk '$1=="direct_cache_hit"||$1=="preprocessed_cache_hit"{s+=$2} END{print s+0}' <<<"$stats")
  misses=$(awk '$1=="cache_miss"{print $2}' <<<"$stats")
  local tests
  tests=$(grep -Eo '[0-9]+ tests? failed out of [0-9]+' "$log" | tail -1 || true)
  awk -v n="$name" -v t0="$t0" -v t1="$t1" -v t2="$t2" -v u="$b_user" -v s="$b_sys" \
      -v h="$hits" -v m="$misses" -v loc="$loc" -v tests="$tests" 'BEGIN{
    cpu = u + s
    printf "%-5s wall %6.1f min (build %5.1f min, tests %4.1f min)  build CPU %6.0f s (user %.0f, sys %.0f)  cache hits %d/%d = %.1f %%  build CPU per 1,000 lines %.1f s  [%s]\n",
      n, (t2-t0)/60, (t1-t0)/60, (t2-t1)/60, cpu, u, s, h, h+m, (h+m ? 100*h/(h+m) : 0), cpu*1000/loc, tests
  }'
}

echo "commit $commit, $loc lines of C++ (sources and headers), cores $cores ($ncores), load now: $(cut -d' ' -f1-3 /proc/loadavg)"
run cold
rm -rf "$work/cold"
run warm
echo "load at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
