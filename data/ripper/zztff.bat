@echo off
rem Started by the music ripper with this folder as working folder: dumps the world copy
rem temp.zzt into temp.txt with the dumper of the application folder. zztff's exit code is
rem this script's exit code (0 all read, 1 nothing dumped, 2 something skipped).
cd /d "%~dp0"
"..\zztff.exe" temp.zzt temp.txt
exit /b %ERRORLEVEL%
