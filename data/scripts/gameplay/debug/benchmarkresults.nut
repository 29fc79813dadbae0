// "sqrun benchmarkresults": shows the benchmark results of a run at 60
// frames a second on average, 30 at the lowest and 90 at the highest.
::CSoundEngine.LoadSoundBank("data/sound/gui.fev", true);
print("benchmark: results\n");
::QMenu.BenchmarkCompleted(60, 30, 90);
