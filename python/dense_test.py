"""DenseMatcher: the numbers of disparity-map --dense."""

import pickle

import numpy as np
import pytest
import stereo_disparity
from conftest import SAMPLES, run_disparity_map

CASES = [
    ({}, []),
    ({"num_disparities": 32, "block_size": 7, "lr_check": 1.0, "subpixel": True},
     ["--num-disparities", "32", "--block-width", "7", "--block-height", "7", "--lr-check", "1",
      "--subpixel"]),
    ({"min_disparity": -4, "num_disparities": 20, "block_width": 6, "block_height": 3,
      "uniqueness": 10, "fill": True, "median": 3},
     ["--min-disparity=-4", "--num-disparities", "20", "--block-width", "6", "--block-height",
      "3", "--uniqueness", "10", "--fill", "--median", "3"]),
]


@pytest.mark.parametrize("settings, options", CASES)
def test_same_files_as_disparity_map(tmp_path, pair, settings, options):
    run_disparity_map("--dense", *options, "--pfm", tmp_path / "command.pfm", "--confidence",
                      tmp_path / "confidence.pfm", SAMPLES / "left.jpg", SAMPLES / "right.jpg")
    result = stereo_disparity.DenseMatcher(**settings).compute(*pair, threads=2)
    stereo_disparity.write_pfm(tmp_path / "module.pfm", result.disparity)
    stereo_disparity.write_pfm(tmp_path / "module-confidence.pfm", result.confidence)
    assert (tmp_path / "module.pfm").read_bytes() == (tmp_path / "command.pfm").read_bytes()
    assert (tmp_path / "module-confidence.pfm").read_bytes() == \
        (tmp_path / "confidence.pfm").read_bytes()
    assert result.blocks.size == 0
    assert result.map.shape == pair[0].shape


def test_a_dense_result_travels_by_pickle_and_a_block_result_has_no_confidence(pair):
    dense = stereo_disparity.DenseMatcher(num_disparities=16).compute(*pair)
    back = pickle.loads(pickle.dumps(dense))
    assert back.confidence.tobytes() == dense.confidence.tobytes()
    assert back.disparity.tobytes() == dense.disparity.tobytes()
    assert stereo_disparity.compute(*pair).confidence is None


def test_the_matcher_keeps_its_settings():
    matcher = stereo_disparity.DenseMatcher(num_disparities=240, block_size=13, lr_check=1,
                                            uniqueness=10, subpixel=True)
    assert (matcher.num_disparities, matcher.block_width, matcher.block_height, matcher.lr_check,
            matcher.uniqueness, matcher.subpixel, matcher.fill) == (240, 13, 13, 1, 10, True,
                                                                    False)
    assert stereo_disparity.DenseMatcher().lr_check is None


@pytest.mark.parametrize("settings, error, reason", [
    ({"num_disparities": 0}, ValueError, "the number of disparities must be from 1 to 1024"),
    ({"block_size": 300}, ValueError, "the block width must be from 1 to 255"),
    ({"lr_check": 0.5}, ValueError, "lr_check must be a whole number of pixels"),
    ({"median": 2}, ValueError, "the median must be an odd number of pixels"),
    ({"uniqueness": "10"}, TypeError, "uniqueness must be an int"),
])
def test_refused_settings(settings, error, reason):
    with pytest.raises(error, match=reason):
        stereo_disparity.DenseMatcher(**settings)
