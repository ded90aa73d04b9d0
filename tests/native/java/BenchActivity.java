// The activity of the benchmark: native methods that do nothing, so that
// what is measured is the crossing alone.
public class BenchActivity {
    public void initTD(String language) {}
    public void upload(String json, int type) {}
}
