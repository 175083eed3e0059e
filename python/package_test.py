"""pip installs the module into a fresh virtual environment, as a user would.

The environment sees the system's packages (numpy, setuptools, mypy), so
nothing is fetched: pip builds the wheel with the project's CMake build and
installs it into the environment's own site folder.
"""

import os
import subprocess
import sys
import textwrap
from pathlib import Path

import pytest

from conftest import SOURCE_DIR


def run(*args, cwd=None):
    # The tests' PYTHONPATH names the build's module; the environment must
    # find its own.
    env = {k: v for k, v in os.environ.items() if k not in ("PYTHONPATH", "LD_PRELOAD")}
    return subprocess.run([str(a) for a in args], capture_output=True, text=True, env=env,
                          cwd=cwd, check=False)


@pytest.fixture(scope="module")
def venv(tmp_path_factory):
    root = tmp_path_factory.mktemp("venv")
    made = run(sys.executable, "-m", "venv", "--system-site-packages", root)
    assert made.returncode == 0, made.stderr
    python = root / "bin" / "python"
    installed = run(python, "-m", "pip", "install", "--no-build-isolation", "--no-index",
                    "--no-deps", "-q", SOURCE_DIR)
    assert installed.returncode == 0, installed.stdout + installed.stderr
    return root, python


def test_the_module_is_installed_in_the_environment_with_its_version(venv, tmp_path):
    root, python = venv
    # Run away from the build's folder, which holds a module of the same name.
    shown = run(python, "-c", textwrap.dedent("""
        import importlib.metadata, numpy, stereo_disparity
        print(stereo_disparity.__file__)
        print(importlib.metadata.version("stereo-disparity"), stereo_disparity.__version__)
        left = numpy.zeros((24, 36, 3), numpy.uint8)
        left[:, ::3] = 200
        result = stereo_disparity.compute(left, left, block_width=6, block_height=6)
        print(result.disparity.shape)
    """), cwd=tmp_path)
    assert shown.returncode == 0, shown.stderr
    file, versions, shape = shown.stdout.splitlines()
    assert Path(file).resolve().is_relative_to(root.resolve())
    version = (SOURCE_DIR / "CMakeLists.txt").read_text().split(" VERSION ", 1)[1].split()[0]
    assert versions == f"{version} {version}"
    assert shape == "(24, 36)"


def test_type_checkers_find_the_stub(venv, tmp_path):
    _, python = venv
    use = tmp_path / "use.py"
    use.write_text(textwrap.dedent("""
        import stereo_disparity
        version: int = stereo_disparity.__version__
    """))
    checked = run(python, "-m", "mypy", "--no-incremental", use, cwd=tmp_path)
    # The stub is read: __version__ is known to be a str, and no stub is missing.
    assert "missing library stubs" not in checked.stdout, checked.stdout
    assert 'expression has type "str", variable has type "int"' in checked.stdout, checked.stdout
