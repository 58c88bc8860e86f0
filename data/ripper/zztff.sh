#!/bin/sh
# Started by the music ripper in the folder that holds the world copy temp.zzt: dumps it
# into temp.txt. An installed copy names its dumper as the argument; the application
# folder's dumper lies beside this script's folder. zztff's exit code is this script's
# exit code (0 all read, 1 nothing dumped, 2 something skipped).
if [ -n "$1" ]; then
  exec "$1" temp.zzt temp.txt
fi
cd "$(dirname "$0")" || exit 1
exec ../zztff temp.zzt temp.txt
