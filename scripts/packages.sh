# Debian packages, sourced by the other scripts.
BUILD_PACKAGES=(cmake g++ make qt6-base-dev qt6-serialport-dev qt6-image-formats-plugins libgl-dev
  libgtest-dev libgmock-dev libbenchmark-dev)
# Independent tools that tests use as oracles.
TEST_PACKAGES=(gpsbabel libxml2-utils xvfb xauth xdotool x11-utils python3 desktop-file-utils xdg-utils
  shared-mime-info libfile-mimeinfo-perl)
# The compiler and runtime of the libFuzzer targets.
FUZZ_PACKAGES=(clang libclang-rt-14-dev)
