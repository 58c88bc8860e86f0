#!/bin/sh
# Started by the music ripper with this folder as working folder: dumps the world copy
# temp.zzt into temp.txt with the dumper of the application folder. zztff's exit code is
# this script's exit code (0 all read, 1 something skipped, 2 nothing dumped).
cd "$(dirname "$0")" || exit 2
exec ../zztff temp.zzt temp.txt
