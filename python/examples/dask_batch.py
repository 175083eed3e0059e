#!/usr/bin/env python3
"""Disparity maps of a folder of stereo pairs, computed on a Dask cluster.

A pair is either NAME-left.EXT with NAME-right.EXT (BMP, JPEG, GIF or PNG; a
NAME-truth.pfm beside them is its ground truth), or a Middlebury scene folder
NAME holding im0.png and im1.png, read as disparity-map --middlebury reads it
(stereo_disparity.read_scene): disp0GT.pfm, else disp0.pfm, is its ground
truth, mask0nocc.png the mask of that truth, and calib.txt's ndisp its
horizontal search unless --h-deviation is given.

With --dense it computes a disparity for every pixel, as disparity-map --dense
with the same options does (stereo_disparity.DenseMatcher); a scene folder's
ndisp is then its range, 0 ... ndisp - 1, unless --num-disparities is given.

Every pair is one task, computed on one thread of a worker, which writes
NAME-disparity.pfm (as disparity-map --pfm) and NAME-map.png (as disparity-map
-o; in dense mode the dense map's colour view, and NAME-confidence.pfm as
disparity-map --confidence) into the output folder, then NAME-settings.json:
the mode, its settings (the block mode's in logical units) and the module
version they were computed with. Each file appears whole or not at all, so a
pair whose outputs exist beside a record of the same settings is done: a rerun
skips it and computes only the rest, for instance after a crash or a lost
worker, and a rerun with other settings or in the other mode computes every
pair again. summary.csv lists every pair with its scores against the ground
truth, as disparity-map --truth (with --truth-mask for a scene's mask)
computes them.

Without --scheduler the script starts a cluster of worker processes on this
machine. With --scheduler ADDRESS it uses a running cluster, whose workers need
the stereo_disparity module and the pairs' folder at the same path.
"""

import argparse
import contextlib
import csv
import io
import json
import math
import os
import sys
import tempfile
import threading
import time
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
    "non_occluded_bad_share",
    "non_occluded_mean_absolute_error",
    "non_occluded_pixels_scored",
    "problem",
]
DEFAULT_H_DEVIATION = 18
DEFAULT_BLOCK = {"blocks": 12, "dense": 9}
# The dense options as DenseMatcher names them, with their defaults.
DENSE_OPTIONS = {"min_disparity": 0, "num_disparities": 64, "lr_check": None, "uniqueness": 0,
                 "subpixel": False, "fill": False, "median": 0}
DENSE_SETTINGS = ["min_disparity", "num_disparities", "block_width", "block_height",
                  "lr_check", "uniqueness", "subpixel", "fill", "median"]


def find_pairs(folder):
    """Every pair in `folder` by name, each a dict of plain values (they travel
    to every worker): its name, the absolute paths of its left and right
    pictures, its truth and mask (None without one), and for a scene folder
    its calib.txt and ndisp (None when unreadable). SystemExit when two pairs
    share a name."""
    pairs = {}

    def add(name, left, right, truth, scene=None):
        if name in pairs:
            sys.exit(f"dask_batch: two pairs are named {name} in {folder}")
        scene = scene or {}
        pairs[name] = {"name": name, "left": os.path.abspath(left),
                       "right": os.path.abspath(right),
                       "truth": os.path.abspath(truth) if truth else None,
                       "scene": bool(scene), "mask": scene.get("mask"),
                       "calibration": scene.get("calibration"), "ndisp": scene.get("ndisp")}

    for entry in sorted(folder.iterdir()):
        if entry.is_dir():
            scene = stereo_disparity.read_scene(os.path.abspath(entry))
            if os.path.isfile(scene["left"]) and os.path.isfile(scene["right"]):
                add(entry.name, scene["left"], scene["right"], scene["truth"], scene)
        elif entry.stem.endswith("-left") and entry.suffix.lower() in PICTURE_SUFFIXES:
            name = entry.stem[: -len("-left")]
            rights = [
                p
                for p in sorted(folder.glob(glob_literal(name) + "-right.*"))
                if p.suffix.lower() in PICTURE_SUFFIXES
            ]
            truth = folder / f"{name}-truth.pfm"
            if rights:
                add(name, entry, rights[0], truth if truth.is_file() else None)
    return [pairs[name] for name in sorted(pairs)]


def glob_literal(text):
    """`text` as a glob pattern that matches only itself."""
    return "".join(f"[{c}]" if c in "*?[" else c for c in text)


def output_paths(out, name):
    return {"pfm": os.path.join(out, f"{name}-disparity.pfm"),
            "map": os.path.join(out, f"{name}-map.png"),
            "confidence": os.path.join(out, f"{name}-confidence.pfm"),
            "settings": os.path.join(out, f"{name}-settings.json")}


def write_whole(path, text):
    """`text` in a file that appears whole or not at all: a temporary file
    beside it, renamed over `path`."""
    temporary = f"{path}.{os.getpid()}.{threading.get_ident()}.tmp"
    try:
        with open(temporary, "w", encoding="utf-8") as f:
            f.write(text)
        os.replace(temporary, path)
    except OSError:
        with contextlib.suppress(OSError):
            os.remove(temporary)
        raise


def read_record(path):
    """The settings record at `path`; None when it is missing or unreadable."""
    try:
        with open(path, encoding="utf-8") as f:
            return json.load(f)
    except (OSError, ValueError):
        return None


def pair_settings(pair, settings, h_deviation_given):
    """The settings a pair is computed with: as disparity-map --middlebury
    does, a scene's ndisp is its horizontal search unless --h-deviation was
    given. Returns them as given and in logical units."""
    if pair["ndisp"] is None or h_deviation_given:
        return settings, stereo_disparity.convert_settings(**settings)
    settings = {**settings, "h_deviation": pair["ndisp"]}
    try:
        return settings, stereo_disparity.convert_settings(**settings)
    except ValueError as e:
        raise ValueError(f"Cannot use {pair['calibration']} (ndisp={pair['ndisp']}): {e}") from e


def pair_run(pair, mode, settings, range_given):
    """How a pair is computed: the record of its settings, and a function of
    its left and right pictures giving its Result. As disparity-map
    --middlebury does, a scene's ndisp is its horizontal search (its range in
    dense mode) unless --h-deviation (--num-disparities) was given."""
    if mode == "blocks":
        settings, converted = pair_settings(pair, settings, range_given)
        record = {"version": stereo_disparity.__version__, "mode": mode,
                  "units_per_pixel": settings["units_per_pixel"], "settings": converted}
        return record, lambda left, right: stereo_disparity.compute(left, right, threads=1,
                                                                    **settings)
    if pair["ndisp"] is not None and not range_given:
        settings = {**settings, "num_disparities": pair["ndisp"]}
    try:
        matcher = stereo_disparity.DenseMatcher(**settings)
    except ValueError as e:
        raise ValueError(f"Cannot use {pair['calibration']} (ndisp={pair['ndisp']}): {e}") from e
    record = {"version": stereo_disparity.__version__, "mode": mode,
              "settings": {name: getattr(matcher, name) for name in DENSE_SETTINGS}}
    return record, lambda left, right: matcher.compute(left, right, threads=1)


def add_scores(row, prefix, score):
    row[f"{prefix}pixels_scored"] = score.pixels_scored
    if score.bad_share is not None:
        row[f"{prefix}bad_share"] = f"{score.bad_share:.6f}"
    if score.mean_absolute_error is not None:
        row[f"{prefix}mean_absolute_error"] = f"{score.mean_absolute_error:.6f}"


def process_pair(pair, out, mode, settings, range_given, threshold):
    """One task: compute the pair in `mode` ("blocks" or "dense") unless its
    outputs exist and were made with these settings, then score it.

    Runs on a worker; returns the pair's summary row.
    """
    outputs = output_paths(out, pair["name"])
    row = {"name": pair["name"]}
    try:
        record, run = pair_run(pair, mode, settings, range_given)
        # The record is written after the outputs and removed before any of
        # them is replaced, so the outputs present beside it are its settings'.
        alike = read_record(outputs["settings"]) == record
        kinds = ("pfm", "map", "confidence") if mode == "dense" else ("pfm", "map")
        missing = [kind for kind in kinds if not alike or not os.path.exists(outputs[kind])]
        if missing:
            left = stereo_disparity.read_picture(pair["left"])
            right = stereo_disparity.read_picture(pair["right"])
            result = run(left, right)
            if not alike:
                # A dense run's confidence belongs to no block map.
                for kind in ("settings",) if mode == "dense" else ("settings", "confidence"):
                    with contextlib.suppress(FileNotFoundError):
                        os.remove(outputs[kind])
            # The writers put a whole file in place by renaming a finished
            # temporary one, so an output that exists is complete.
            if "map" in missing:
                stereo_disparity.write_picture(outputs["map"], result.map)
            if "pfm" in missing:
                stereo_disparity.write_pfm(outputs["pfm"], result.disparity)
            if "confidence" in missing:
                stereo_disparity.write_pfm(outputs["confidence"], result.confidence)
            if not alike:
                write_whole(outputs["settings"], json.dumps(record, indent=2) + "\n")
            row["status"] = "computed"
            disparity = result.disparity
        else:
            row["status"] = "skipped"
            disparity = stereo_disparity.read_pfm(outputs["pfm"])
        row["height"], row["width"] = disparity.shape
        row["estimated_share"] = f"{np.isfinite(disparity).mean():.6f}"
        if pair["truth"]:
            # As disparity-map --truth-mask: pixels the mask marks as without a
            # truth (0) count in neither score, the occluded ones (128) in the
            # first only, the non-occluded ones (255) in both.
            truth = stereo_disparity.read_pfm(pair["truth"])
            mask = stereo_disparity.read_mask(pair["mask"]) if pair["mask"] else None
            score = stereo_disparity.score(disparity, truth, threshold,
                                           None if mask is None else mask != 0)
            add_scores(row, "", score)
            row["no_estimate"] = score.no_estimate
            if mask is not None:
                add_scores(row, "non_occluded_",
                           stereo_disparity.score(disparity, truth, threshold, mask == 255))
        elif pair["scene"]:
            row["problem"] = "no ground truth"
    except (OSError, ValueError) as e:
        row.update(status="failed", problem=str(e))
    return row


def write_summary(path, rows):
    """The summary CSV, written whole."""
    text = io.StringIO()
    writer = csv.DictWriter(text, SUMMARY_FIELDS, lineterminator="\n")
    writer.writeheader()
    writer.writerows(rows)
    write_whole(path, text.getvalue())


def output_problem(out):
    """Makes the output folder; why no file can be written in it, None when one can."""
    try:
        if out.exists() and not out.is_dir():
            return "it is not a folder"
        out.mkdir(parents=True, exist_ok=True)
        with tempfile.TemporaryFile(dir=out):
            pass
    except OSError as e:
        return e.strerror or str(e)
    return None


class Progress:
    """A one-line bar redrawn in place on a terminal. Elsewhere (a log file, a
    pipe) a plain line such as "12/30 pairs" for every tenth of the pairs, at
    least every `seconds` while pairs finish, and for the last one."""

    def __init__(self, total, stream=sys.stderr, seconds=10):
        self.total, self.done, self.stream, self.seconds = total, 0, stream, seconds
        self.terminal = stream.isatty()
        self.every = max(1, total // 10)
        self.last_line = time.monotonic()
        if self.terminal:
            self.draw()

    def step(self):
        self.done += 1
        if self.terminal:
            self.draw()
        elif (self.done == self.total or self.done % self.every == 0
              or time.monotonic() - self.last_line >= self.seconds):
            self.stream.write(f"{self.done}/{self.total} pairs\n")
            self.stream.flush()
            self.last_line = time.monotonic()

    def draw(self):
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


def whole(text):
    """A whole number, as disparity-map's integer options take it."""
    try:
        return int(text)
    except ValueError:
        raise argparse.ArgumentTypeError(f"{text!r} is not a whole number") from None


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
    h_default = f"a scene folder's ndisp from its calib.txt, else {DEFAULT_H_DEVIATION}"
    for name, default in (("block-width", "12; whole pixels, 9 with --dense"),
                          ("block-height", "12; whole pixels, 9 with --dense"),
                          ("h-deviation", h_default), ("v-deviation", 1)):
        parser.add_argument(f"--{name}", type=pixels, metavar="PIXELS",
                            help=f"as disparity-map's (default: {default})")
    parser.add_argument("--units-per-pixel", type=int, default=15, metavar="UNITS",
                        help="logical units per pixel, 1 to 1440 (default: 15)")
    parser.add_argument("--bad-threshold", type=threshold, default=2.0, metavar="PIXELS",
                        help="a pixel off by more than this counts as bad (default: 2)")
    dense = parser.add_argument_group(
        "dense matching", "as disparity-map --dense: a disparity for every pixel, searched over "
        "--min-disparity ... --min-disparity + --num-disparities - 1")
    dense.add_argument("--dense", action="store_true",
                       help="compute dense maps, each with NAME-confidence.pfm")
    dense.add_argument("--min-disparity", type=whole, metavar="N",
                       help="smallest disparity searched, in pixels (default: 0)")
    dense.add_argument("--num-disparities", type=whole, metavar="N",
                       help="disparities searched (default: a scene folder's ndisp, else 64)")
    dense.add_argument("--lr-check", type=whole, metavar="PX",
                       help="keep a pixel only when the right picture's best match points "
                            "back within PX pixels")
    dense.add_argument("--uniqueness", type=whole, metavar="PERCENT",
                       help="keep a pixel only when its best cost times 1 + PERCENT / 100 stays "
                            "below the best cost more than one pixel away")
    dense.add_argument("--subpixel", action="store_true",
                       help="refine by the parabola through the best cost and its neighbours")
    dense.add_argument("--fill", action="store_true",
                       help="give a pixel without an estimate the smaller of the nearest "
                            "estimates left and right of it on its row")
    dense.add_argument("--median", type=whole, metavar="N",
                       help="median of the estimates in an N x N window (odd N)")
    args = parser.parse_args(argv)
    if not args.pairs.is_dir():
        parser.error(f"{args.pairs} is not a folder")
    if args.workers < 1:
        parser.error("--workers must be 1 or more")
    if args.threads_per_worker < 1:
        parser.error("--threads-per-worker must be 1 or more")
    args.mode = "dense" if args.dense else "blocks"
    for side in ("block_width", "block_height"):
        if getattr(args, side) is None:
            setattr(args, side, DEFAULT_BLOCK[args.mode])
    args.settings = dense_settings(parser, args) if args.dense else block_settings(parser, args)
    return args


def block_settings(parser, args):
    """The block mode's settings (as compute() takes them); refuses the dense options."""
    for name in DENSE_OPTIONS:
        if getattr(args, name) is not None and getattr(args, name) is not False:
            parser.error(f"--{name.replace('_', '-')} requires --dense")
    args.range_given = args.h_deviation is not None
    settings = {
        "block_width": args.block_width,
        "block_height": args.block_height,
        "h_deviation": args.h_deviation if args.range_given else DEFAULT_H_DEVIATION,
        "v_deviation": 1 if args.v_deviation is None else args.v_deviation,
        "units_per_pixel": args.units_per_pixel,
    }
    try:
        stereo_disparity.convert_settings(**settings)
    except (TypeError, ValueError) as e:
        parser.error(str(e))
    return settings


def dense_settings(parser, args):
    """The dense mode's settings (as DenseMatcher takes them); refuses the deviations."""
    if args.h_deviation is not None or args.v_deviation is not None:
        parser.error("--dense searches --min-disparity ... --num-disparities, not the deviations")
    for side in ("block_width", "block_height"):
        if not isinstance(getattr(args, side), int):
            parser.error(f'--{side.replace("_", "-")} "{getattr(args, side)}" is not a whole '
                         "number of pixels, which --dense needs")
    args.range_given = args.num_disparities is not None
    settings = {name: default if getattr(args, name) is None else getattr(args, name)
                for name, default in DENSE_OPTIONS.items()}
    settings.update(block_width=args.block_width, block_height=args.block_height)
    try:
        stereo_disparity.DenseMatcher(**settings)
    except (TypeError, ValueError) as e:
        parser.error(str(e))
    return settings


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
    if problem := output_problem(out):
        print(f"dask_batch: cannot write {out}: {problem}", file=sys.stderr)
        return 1

    rows = {}
    with connect(args) as client:
        # Keys of their own, never a result another batch left on a shared cluster.
        futures = client.map(process_pair, pairs, out=str(out), mode=args.mode,
                             settings=args.settings, range_given=args.range_given,
                             threshold=args.bad_threshold, pure=False)
        names = {future.key: pair["name"] for future, pair in zip(futures, pairs)}
        progress = Progress(len(futures))
        for future in as_completed(futures):
            try:
                row = future.result()
            except Exception as e:  # a task lost with its workers
                row = {"name": names[future.key], "status": "failed", "problem": repr(e)}
            rows[row["name"]] = row
            progress.step()

    ordered = [rows[p["name"]] for p in pairs]
    try:
        write_summary(str(out / "summary.csv"), ordered)
    except OSError as e:
        print(f"dask_batch: cannot write {out / 'summary.csv'}: {e.strerror or e}",
              file=sys.stderr)
        return 1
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
