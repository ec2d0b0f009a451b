#!/usr/bin/env bash
# Runs each triangulation case in a process of its own, so that the peak
# resident size reported is that case's alone.
set -euo pipefail
bin=${1:-build/bench/bin/bench_tin_triangulation}
for case in ZnUniform100k CgalUniform100k ZnUniform1M CgalUniform1M ZnGrid100k CgalGrid100k ZnGrid250k CgalGrid250k ZnGrid1M CgalGrid1M \
            ZnUniform1MBreaklines10k; do
  "$bin" --benchmark_filter="^${case}/" 2>/dev/null | grep "^${case}/"
done
