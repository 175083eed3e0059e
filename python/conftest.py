"""What the module's tests share: the built-in pair and the disparity-map command.

CTest names the command and the source folder; run by hand, the tests look for
them in the usual places (build/cli/disparity-map).
"""

import os
import subprocess
from pathlib import Path

import pytest
import stereo_disparity

SOURCE_DIR = Path(os.environ.get("SDM_SOURCE_DIR", Path(__file__).resolve().parent.parent))
DISPARITY_MAP = os.environ.get("DISPARITY_MAP", str(SOURCE_DIR / "build/cli/disparity-map"))
SAMPLES = SOURCE_DIR / "app/samples"


def run_disparity_map(*args, check=True):
    """disparity-map with these arguments, quietly; its finished process."""
    return subprocess.run([DISPARITY_MAP, "-q", *map(str, args)], capture_output=True, text=True,
                          check=check)


def block_table(blocks):
    """The CSV disparity-map --blocks writes, from Result.blocks."""
    rows = "".join(f"{b['x']},{b['y']},{b['disparity']}\n" for b in blocks)
    return "x,y,disparity\n" + rows


@pytest.fixture(scope="session")
def pair():
    """The built-in pair as uint8 RGB arrays."""
    return (stereo_disparity.read_picture(SAMPLES / "left.jpg"),
            stereo_disparity.read_picture(SAMPLES / "right.jpg"))
