#!/usr/bin/env python3
"""Disparity maps of a folder of stereo pairs, computed on a Dask cluster.

A pair is either NAME-left.EXT with NAME-right.EXT (BMP, JPEG, GIF or PNG; a
NAME-truth.pfm beside them is its ground truth), or a scene folder NAME holding
im0.png and im1.png (the Middlebury layout; its disp0.pfm is the ground truth).
Every pair is one task, computed on one thread of a worker, which writes
NAME-disparity.pfm (as disparity-map --pfm) and NAME-map.png (as disparity-map
-o) into the output folder. Each file appears whole or not at all, so a pair
whose outputs both exist is done: a rerun skips it and computes only the rest,
for instance after a crash or a lost worker. summary.csv lists every pair with
its scores against the ground truth, as disparity-map --truth computes them.

Without --scheduler the script starts a cluster of worker processes on this
machine. With --scheduler ADDRESS it uses a running cluster, whose workers need
the stereo_disparity module and the pairs' folder at the same path.
"""

import argparse
import contextlib
import csv
import io
import math
import os
import sys
from pathlib import Path

import numpy as np
import stereo_disparity

PICTURE_SUFFIXES = {".bmp", ".jpg", ".jpeg", ".gif", ".png"}
SUMMARY_FIELDS = [
    "name",
    "status",
    "width",
    "height",
    "estimated_share",
    "bad_share",
    "mean_absolute_error",
    "pixels_scored",
    "no_estimate",
    "problem",
]


def find_pairs(folder):
    """Every pair in `folder` by name, each a dict of its name and the absolute
    paths of its left and right pictures and its truth (None without one)
    (plain values travel to every worker); SystemExit when two share a name."""
    pairs = {}

    def add(name, left, right, truth):
        if name in pairs:
            sys.exit(f"dask_batch: two pairs are named {name} in {folder}")
        pairs[name] = {"name": name, "left": os.path.abspath(left),
                       "right": os.path.abspath(right),
                       "truth": os.path.abspath(truth) if truth.is_file() else None}

    for entry in sorted(folder.iterdir()):
        if entry.is_dir():
            left, right, truth = entry / "im0.png", entry / "im1.png", entry / "disp0.pfm"
            if left.is_file() and right.is_file():
                add(entry.name, left, right, truth)
        elif entry.stem.endswith("-left") and entry.suffix.lower() in PICTURE_SUFFIXES:
            name = entry.stem[: -len("-left")]
            rights = [
                p
                for p in sorted(folder.glob(glob_literal(name) + "-right.*"))
                if p.suffix.lower() in PICTURE_SUFFIXES
            ]
            if rights:
                add(name, entry, rights[0], folder / f"{name}-truth.pfm")
    return [pairs[name] for name in sorted(pairs)]


def glob_literal(text):
    """`text` as a glob pattern that matches only itself."""
    return "".join(f"[{c}]" if c in "*?[" else c for c in text)


def output_paths(out, name):
    return {"pfm": os.path.join(out, f"{name}-disparity.pfm"),
            "map": os.path.join(out, f"{name}-map.png")}


def process_pair(pair, out, settings, threshold):
    """One task: compute the pair unless its outputs exist, then score it.

    Runs on a worker; returns the pair's summary row.
    """
    outputs = output_paths(out, pair["name"])
    missing = [kind for kind, path in outputs.items() if not os.path.exists(path)]
    row = {"name": pair["name"]}
    try:
        if missing:
            left = stereo_disparity.read_picture(pair["left"])
            right = stereo_disparity.read_picture(pair["right"])
            result = stereo_disparity.compute(left, right, threads=1, **settings)
            # Both writers put a whole file in place by renaming a finished
            # temporary one, so an output that exists is complete.
            if "map" in missing:
                stereo_disparity.write_picture(outputs["map"], result.map)
            if "pfm" in missing:
                stereo_disparity.write_pfm(outputs["pfm"], result.disparity)
            row["status"] = "computed"
            disparity = result.disparity
        else:
            row["status"] = "skipped"
            disparity = stereo_disparity.read_pfm(outputs["pfm"])
        row["height"], row["width"] = disparity.shape
        row["estimated_share"] = f"{np.isfinite(disparity).mean():.6f}"
        if pair["truth"]:
            score = stereo_disparity.score(disparity, stereo_disparity.read_pfm(pair["truth"]),
                                           threshold)
            row["pixels_scored"] = score.pixels_scored
            row["no_estimate"] = score.no_estimate
            if score.bad_share is not None:
                row["bad_share"] = f"{score.bad_share:.6f}"
            if score.mean_absolute_error is not None:
                row["mean_absolute_error"] = f"{score.mean_absolute_error:.6f}"
    except (OSError, ValueError) as e:
        row.update(status="failed", problem=str(e))
    return row


def write_summary(path, rows):
    """The summary CSV, written whole: a temporary file renamed over `path`."""
    text = io.StringIO()
    writer = csv.DictWriter(text, SUMMARY_FIELDS, lineterminator="\n")
    writer.writeheader()
    writer.writerows(rows)
    temporary = f"{path}.{os.getpid()}.tmp"
    with open(temporary, "w", encoding="utf-8") as f:
        f.write(text.getvalue())
    os.replace(temporary, path)


class ProgressBar:
    """A one-line bar on a terminal; silent elsewhere."""

    def __init__(self, total, stream=sys.stderr):
        self.total, self.done, self.stream = total, 0, stream
        self.shown = stream.isatty()
        self.draw()

    def step(self):
        self.done += 1
        self.draw()

    def draw(self):
        if not self.shown:
            return
        width = 40
        filled = width * self.done // max(self.total, 1)
        self.stream.write(f"\r[{'#' * filled}{'.' * (width - filled)}] {self.done}/{self.total} pairs")
        if self.done == self.total:
            self.stream.write("\n")
        self.stream.flush()


def pixels(text):
    """A setting as typed: a whole number stays one."""
    try:
        return int(text)
    except ValueError:
        return float(text)


def threshold(text):
    value = float(text)
    if not math.isfinite(value) or value < 0:
        raise argparse.ArgumentTypeError(f"{text!r} is not a finite number of pixels, 0 or more")
    return value


def parse_arguments(argv):
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("pairs", type=Path, help="folder of pairs")
    parser.add_argument("--out", type=Path, help="output folder (default: PAIRS/disparity-maps)")
    parser.add_argument("--scheduler", metavar="ADDRESS",
                        help="a running cluster's scheduler, e.g. tcp://10.0.0.1:8786")
    parser.add_argument("--workers", type=int, default=os.cpu_count() or 1, metavar="N",
                        help="worker processes of the local cluster (default: one per core)")
    parser.add_argument("--threads-per-worker", type=int, default=1, metavar="N",
                        help="threads of each worker of the local cluster, each computing a "
                             "pair of its own (default: 1)")
    for name, default in (("block-width", 12), ("block-height", 12), ("h-deviation", 18),
                          ("v-deviation", 1)):
        parser.add_argument(f"--{name}", type=pixels, default=default, metavar="PIXELS",
                            help=f"as disparity-map's (default: {default})")
    parser.add_argument("--units-per-pixel", type=int, default=15, metavar="UNITS",
                        help="logical units per pixel, 1 to 1440 (default: 15)")
    parser.add_argument("--bad-threshold", type=threshold, default=2.0, metavar="PIXELS",
                        help="a pixel off by more than this counts as bad (default: 2)")
    args = parser.parse_args(argv)
    if not args.pairs.is_dir():
        parser.error(f"{args.pairs} is not a folder")
    if args.workers < 1:
        parser.error("--workers must be 1 or more")
    if args.threads_per_worker < 1:
        parser.error("--threads-per-worker must be 1 or more")
    args.settings = {
        "block_width": args.block_width,
        "block_height": args.block_height,
        "h_deviation": args.h_deviation,
        "v_deviation": args.v_deviation,
        "units_per_pixel": args.units_per_pixel,
    }
    try:
        stereo_disparity.convert_settings(**args.settings)
    except (TypeError, ValueError) as e:
        parser.error(str(e))
    return args


@contextlib.contextmanager
def connect(args):
    """A client of the cluster at --scheduler, else of a local one made for the batch."""
    from distributed import Client, LocalCluster

    if args.scheduler:
        with Client(args.scheduler) as client:
            yield client
        return
    # Worker processes on this machine only, without the dashboard's web server.
    with LocalCluster(n_workers=args.workers, threads_per_worker=args.threads_per_worker,
                      processes=True,
                      host="127.0.0.1", dashboard_address=None) as cluster, \
            Client(cluster) as client:
        yield client


def main(argv=None):
    from distributed import as_completed

    args = parse_arguments(argv)
    pairs = find_pairs(args.pairs)
    if not pairs:
        sys.exit(f"dask_batch: no pairs in {args.pairs}")
    out = (args.out or args.pairs / "disparity-maps").resolve()
    out.mkdir(parents=True, exist_ok=True)

    rows = {}
    with connect(args) as client:
        # Keys of their own, never a result another batch left on a shared cluster.
        futures = client.map(process_pair, pairs, out=str(out), settings=args.settings,
                             threshold=args.bad_threshold, pure=False)
        names = {future.key: pair["name"] for future, pair in zip(futures, pairs)}
        bar = ProgressBar(len(futures))
        for future in as_completed(futures):
            try:
                row = future.result()
            except Exception as e:  # a task lost with its workers
                row = {"name": names[future.key], "status": "failed", "problem": repr(e)}
            rows[row["name"]] = row
            bar.step()

    ordered = [rows[p["name"]] for p in pairs]
    write_summary(str(out / "summary.csv"), ordered)
    counts = {status: sum(r["status"] == status for r in ordered)
              for status in ("computed", "skipped", "failed")}
    print(f"{len(ordered)} pairs: {counts['computed']} computed, {counts['skipped']} skipped, "
          f"{counts['failed']} failed; summary in {out / 'summary.csv'}")
    for row in ordered:
        if row["status"] == "failed":
            print(f"{row['name']}: {row['problem']}", file=sys.stderr)
    return 1 if counts["failed"] else 0


if __name__ == "__main__":
    sys.exit(main())
