# Debian packages, sourced by the other scripts. They are installed without
# their recommended extras, so every package a command needs is named here.
# To build and run the program: the X11 platform plugin and the TIFF reader
# (the pictures) are only recommended by Qt's packages; the build typesets the
# user manual in DejaVu Sans.
PROGRAM_PACKAGES=(cmake g++ make qt6-base-dev qt6-serialport-dev libgl-dev qt6-qpa-plugins
  qt6-image-formats-plugins fonts-dejavu-core fontconfig)
# To build and run the tests and benchmarks: GoogleTest, a font for the
# headless runs (QT_QPA_PLATFORM=offscreen), an X server for the tests that
# need one and the start-up benchmark (libxcb1-dev), Qt's private headers for
# input queued as the window system queues it, a window manager that frames
# windows (openbox), and independent tools that tests use as oracles (xdg-mime
# reads document types through perl's File::MimeInfo, gio launches the desktop
# entry as file managers do, a test builds a German locale from the locales
# package, poppler-utils reads the manual's PDF, and time measures the
# program's peak memory).
TEST_PACKAGES=(libgtest-dev time libgmock-dev qt6-base-private-dev fonts-dejavu-core fontconfig xvfb xauth xdotool
  x11-utils libxcb1-dev locales gpsbabel libxml2-utils python3 desktop-file-utils xdg-utils shared-mime-info
  libfile-mimeinfo-perl libglib2.0-bin openbox poppler-utils)
# The compiler and runtime of the libFuzzer targets, and the XML parser that
# reads their GPX texts back.
FUZZ_PACKAGES=(clang libclang-rt-14-dev libxml2-dev)
