"""Settings in pixels, converted and refused as disparity-map converts and refuses them."""

import re

import numpy as np
import pytest
import stereo_disparity
from conftest import block_table, run_disparity_map

DEFAULTS = {"block_width": 180, "block_height": 180, "h_deviation": 270, "v_deviation": 15}

CONVERTED = [
    ({}, {}),
    ({"block_width": 1.5}, {"block_width": 22}),
    # The product is floored in double precision: 0.29 x 100 is just below 29.
    ({"block_width": 0.29, "units_per_pixel": 100},
     {"block_width": 28, "block_height": 1200, "h_deviation": 1800, "v_deviation": 100}),
    # Floored, then made positive, as the fields read a minus sign.
    ({"block_height": -12}, {"block_height": 180}),
    ({"h_deviation": -0.01}, {"h_deviation": 1}),
    ({"v_deviation": 0}, {"v_deviation": 0}),
    # numpy numbers are the numbers they hold.
    ({"block_width": np.float32(1.1)}, {"block_width": 16}),
    ({"block_height": np.int64(7)}, {"block_height": 105}),
    ({"h_deviation": 143165576}, {"h_deviation": 2147483640}),
]


@pytest.mark.parametrize("settings, changed", CONVERTED)
def test_settings_in_logical_units(settings, changed):
    expected = dict(DEFAULTS, **changed)
    assert stereo_disparity.convert_settings(**settings) == expected


def command_options(settings):
    """disparity-map options stating the same numbers."""
    options = []
    for name, value in settings.items():
        text = str(value) if isinstance(value, (int, np.integer)) else repr(float(value))
        options += [f"--{name.replace('_', '-')}", text]
    return options


@pytest.fixture(scope="module")
def small_pair(tmp_path_factory, pair):
    """A corner of the built-in pair, in files and in arrays."""
    folder = tmp_path_factory.mktemp("small")
    arrays = [p[:40, :60] for p in pair]
    for name, picture in zip(("left.png", "right.png"), arrays):
        stereo_disparity.write_picture(folder / name, picture)
    return folder, arrays


# Short of the deviations so large that a run would search for long.
@pytest.mark.parametrize("settings", [s for s, _ in CONVERTED if s.get("h_deviation", 0) < 1000])
def test_the_command_takes_the_same_numbers(tmp_path, small_pair, settings):
    folder, arrays = small_pair
    run_disparity_map(*command_options(settings), "--blocks", tmp_path / "blocks.csv", folder / "left.png",
                      folder / "right.png")
    result = stereo_disparity.compute(*arrays, **settings)
    assert block_table(result.blocks) == (tmp_path / "blocks.csv").read_text()


# Refusals of the conversion, with the reason disparity-map gives for the same
# text (None where the command refuses the text before converting it).
RANGE = ". Enter a number of pixels from 0.067 to 143165576."
REFUSED_VALUES = [
    ({"block_width": 0}, 'Block Width (px): "0" is too small' + RANGE),
    ({"block_height": 0.05}, 'Block Height (px): "0.05" is too small' + RANGE),
    ({"h_deviation": 0.01, "units_per_pixel": 12},
     'H Deviation (px): "0.01" is too small. Enter a number of pixels from 0.084 to 178956970.'),
    ({"v_deviation": 2**31},
     'V Deviation (px): "2147483648" is too large. Enter a number of pixels from 0 to 143165576.'),
    ({"block_width": 10**40}, 'Block Width (px): "100000000000000000000000..." is too large' + RANGE),
    ({"block_width": 1e300}, 'Block Width (px): "1e+300" is too large' + RANGE),
    ({"h_deviation": float("nan")}, 'H Deviation (px): "nan" is not a number' + RANGE),
    ({"block_height": float("-inf")}, 'Block Height (px): "-inf" is not a number' + RANGE),
]


@pytest.mark.parametrize("settings, reason", REFUSED_VALUES)
def test_refusals_give_the_command_reason(tmp_path, small_pair, settings, reason):
    with pytest.raises(ValueError, match="^" + re.escape(reason) + "$"):
        stereo_disparity.convert_settings(**settings)
    with pytest.raises(ValueError, match="^" + re.escape(reason) + "$"):
        stereo_disparity.compute(*small_pair[1], **settings)
    if any(isinstance(v, float) and not np.isfinite(v) for v in settings.values()):
        return  # the command reads only numbers
    folder, _ = small_pair
    command = run_disparity_map(*command_options(settings), "--pfm", tmp_path / "d.pfm", folder / "left.png",
                                folder / "right.png", check=False)
    assert command.returncode == 2
    assert command.stderr.splitlines()[0] == "disparity-map: " + reason


REFUSED_ARGUMENTS = [
    ({"block_width": "12"}, TypeError, "block_width takes a number of pixels (int or float); got str."),
    ({"block_height": True}, TypeError, "block_height takes a number of pixels (int or float); got bool."),
    ({"h_deviation": None}, TypeError, "h_deviation takes a number of pixels (int or float); got NoneType."),
    ({"v_deviation": 1j}, TypeError, "v_deviation takes a number of pixels (int or float); got complex."),
    ({"units_per_pixel": 15.0}, TypeError, "units_per_pixel takes a whole number (int); got float."),
    ({"units_per_pixel": 0}, ValueError, "units_per_pixel must be from 1 to 1440 (got 0)."),
    ({"units_per_pixel": 1441}, ValueError, "units_per_pixel must be from 1 to 1440 (got 1441)."),
    ({"threads": -1}, ValueError, "threads must be from 0 to 256, 0 for every core (got -1)."),
    ({"threads": 257}, ValueError, "threads must be from 0 to 256, 0 for every core (got 257)."),
    ({"threads": 2.0}, TypeError, "threads takes a whole number (int); got float."),
]


@pytest.mark.parametrize("settings, error, message", REFUSED_ARGUMENTS)
def test_refused_arguments(small_pair, settings, error, message):
    with pytest.raises(error, match="^" + re.escape(message) + "$"):
        stereo_disparity.compute(*small_pair[1], **settings)


def test_too_many_blocks_are_refused():
    tiny = np.zeros((16, 16), np.uint8)
    with pytest.raises(ValueError, match="^these settings cut the left picture into 530841600 "
                                         "blocks, more than the 16777216 this program takes.$"):
        stereo_disparity.compute(tiny, tiny, block_width=1 / 1440, block_height=1 / 1440,
                                 units_per_pixel=1440)
