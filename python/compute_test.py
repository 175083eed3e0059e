"""compute(): the numbers of disparity-map, on any thread."""

import pickle
import re
import sys
import threading

import numpy as np
import pytest
import stereo_disparity
from conftest import SAMPLES, block_table, run_disparity_map

SETTINGS = [
    {},
    {"block_width": 8, "block_height": 6.5, "h_deviation": 24, "v_deviation": 0, "threads": 1},
    {"block_width": 16, "h_deviation": 10.25, "v_deviation": 2, "units_per_pixel": 12},
    {"block_width": 1.5, "block_height": 20, "h_deviation": 5, "units_per_pixel": 7,
     "threads": 2},
]


def command_options(settings):
    """The disparity-map options for the same settings."""
    options = []
    for name, value in settings.items():
        if name != "threads":
            options += [f"--{name.replace('_', '-')}", repr(value)]
    return options


@pytest.mark.parametrize("settings", SETTINGS)
@pytest.mark.parametrize("right_crop", [None, (slice(10, None), slice(None, -30))])
def test_same_files_as_disparity_map(tmp_path, pair, settings, right_crop):
    left, right = pair
    right_file = SAMPLES / "right.jpg"
    if right_crop:
        # A right picture of another size, cropped or padded by the run.
        right = right[right_crop]
        right_file = tmp_path / "right.png"
        stereo_disparity.write_picture(right_file, right)
    run_disparity_map(*command_options(settings), "--pfm", tmp_path / "command.pfm", "--blocks",
                      tmp_path / "command.csv", "-o", tmp_path / "command.png",
                      SAMPLES / "left.jpg", right_file)

    result = stereo_disparity.compute(left, right, **settings)
    stereo_disparity.write_pfm(tmp_path / "module.pfm", result.disparity)
    assert (tmp_path / "module.pfm").read_bytes() == (tmp_path / "command.pfm").read_bytes()
    assert block_table(result.blocks) == (tmp_path / "command.csv").read_text()
    np.testing.assert_array_equal(result.map,
                                  stereo_disparity.read_picture(tmp_path / "command.png"))


def test_result_layout(pair):
    result = stereo_disparity.compute(*pair)
    height, width = pair[0].shape[:2]
    assert result.disparity.dtype == np.float32 and result.disparity.shape == (height, width)
    assert result.map.dtype == np.uint8 and result.map.shape == (height, width, 3)
    assert result.blocks.dtype.names == ("x", "y", "disparity", "accepted")
    assert result.blocks.dtype["accepted"] == np.bool_
    # Grid order, from (1, 1) by 12 pixels of 15 units.
    assert (result.blocks["x"][0], result.blocks["y"][0]) == (1, 1)
    assert result.blocks["x"][1] == 1 + 12 * 15
    # A block without an accepted candidate reads -x, and its pixels inf.
    rejected = result.blocks[~result.blocks["accepted"]]
    assert np.array_equal(rejected["disparity"], -rejected["x"])


def test_unaccepted_blocks_are_infinite(pair):
    left, right = pair
    right = right.copy()
    right[:, 200:] = 0  # nothing there resembles the left picture
    result = stereo_disparity.compute(left, right)
    accepted = result.blocks["accepted"]
    assert accepted.any() and not accepted.all()
    for block in result.blocks[~accepted]:
        x, y = (block["x"] - 1) // 15, (block["y"] - 1) // 15
        assert np.isinf(result.disparity[y, x])


def test_thread_count_does_not_change_the_result(pair):
    one = stereo_disparity.compute(*pair, threads=1)
    every = stereo_disparity.compute(*pair, threads=0)
    assert one.disparity.tobytes() == every.disparity.tobytes()
    assert np.array_equal(one.blocks, every.blocks)


def test_two_threads_at_different_factors_each_get_their_own_answer(pair):
    factors = [15, 12]
    expected = {f: stereo_disparity.compute(*pair, units_per_pixel=f) for f in factors}
    assert not np.array_equal(expected[15].blocks, expected[12].blocks)
    start = threading.Barrier(len(factors))
    answers = {f: [] for f in factors}

    def run(factor):
        start.wait()
        for _ in range(6):
            answers[factor].append(stereo_disparity.compute(*pair, units_per_pixel=factor,
                                                            threads=1))

    threads = [threading.Thread(target=run, args=(f,)) for f in factors]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    for factor in factors:
        for answer in answers[factor]:
            assert answer.disparity.tobytes() == expected[factor].disparity.tobytes()
            assert np.array_equal(answer.blocks, expected[factor].blocks)
            assert np.array_equal(answer.map, expected[factor].map)


def test_the_computation_lets_other_threads_run(pair):
    # With a switch interval far beyond the test, the interpreter never takes
    # the lock from a running thread: this thread can only run while the
    # computation is going on if the computation let go of the lock itself.
    finished = False
    during = []
    started = threading.Event()

    def run():
        nonlocal finished
        started.set()
        stereo_disparity.compute(*pair, threads=1)
        finished = True

    interval = sys.getswitchinterval()
    sys.setswitchinterval(1000)
    try:
        worker = threading.Thread(target=run)
        worker.start()
        started.wait()
        during.append(not finished)
        worker.join()
    finally:
        sys.setswitchinterval(interval)
    assert during == [True]


def test_results_travel_by_pickle(pair):
    result = stereo_disparity.compute(*pair)
    back = pickle.loads(pickle.dumps(result))
    assert back.disparity.tobytes() == result.disparity.tobytes()
    assert np.array_equal(back.blocks, result.blocks) and back.blocks.dtype == result.blocks.dtype
    assert np.array_equal(back.map, result.map)


FAR = {"h_deviation": 100000, "v_deviation": 100000}
WORK_REFUSALS = [
    (FAR, "4.61e13", "8 blocks x 40000400001 candidates x 144 samples"),
    ({"block_width": 1282, "block_height": 1110, "h_deviation": 1282, "v_deviation": 1110},
     "8.11e12", "1 block x 5696865 candidates x 1423020 samples"),
]


@pytest.fixture
def small_files(tmp_path):
    """A textured 40 x 24 pair, the right view two pixels further left, as arrays and files."""
    left = np.random.default_rng(5).integers(0, 256, (24, 40, 3), dtype=np.uint8)
    right = np.roll(left, -2, axis=1)
    for name, picture in (("left.png", left), ("right.png", right)):
        stereo_disparity.write_picture(tmp_path / name, picture)
    return (left, right), (tmp_path / "left.png", tmp_path / "right.png")


@pytest.mark.parametrize("settings, estimate, counts", WORK_REFUSALS)
def test_too_much_work_is_refused_as_disparity_map_refuses_it(tmp_path, small_files, settings,
                                                              estimate, counts):
    message = (f"these settings compare about {estimate} sample pairs over the left picture "
               f"({counts}), more than the 2e12 a run takes without no_work_limit=True.")
    with pytest.raises(ValueError, match="^" + re.escape(message) + "$"):
        stereo_disparity.compute(*small_files[0], **settings)
    command = run_disparity_map(*command_options(settings), "--pfm", tmp_path / "d.pfm",
                                *small_files[1], check=False)
    assert command.returncode == 2
    assert command.stderr.splitlines()[0] == "disparity-map: " + message.replace(
        "the left picture", str(small_files[1][0])).replace("no_work_limit=True",
                                                              "--no-work-limit")
    # The documentation states the same limit.
    assert "more than 2e12 sample pairs" in stereo_disparity.compute.__doc__


def test_no_work_limit_lets_the_run_go_on(tmp_path, small_files):
    result = stereo_disparity.compute(*small_files[0], **FAR, no_work_limit=True)
    run_disparity_map(*command_options(FAR), "--no-work-limit", "--pfm", tmp_path / "d.pfm",
                      *small_files[1])
    stereo_disparity.write_pfm(tmp_path / "module.pfm", result.disparity)
    assert (tmp_path / "module.pfm").read_bytes() == (tmp_path / "d.pfm").read_bytes()
    assert np.isfinite(result.disparity).any()


@pytest.mark.parametrize("flag", [1, None, "yes", np.True_])
def test_no_work_limit_takes_a_bool(small_files, flag):
    with pytest.raises(TypeError, match="^no_work_limit takes True or False \\(bool\\); got "):
        stereo_disparity.compute(*small_files[0], no_work_limit=flag)


def test_ordinary_settings_run_within_the_limit(pair):
    for settings in ({}, {"h_deviation": 500, "v_deviation": 10}, {"block_width": 1}):
        assert stereo_disparity.compute(*pair, **settings, no_work_limit=False).blocks.size > 0
