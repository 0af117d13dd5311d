export function App() {
  return (
    <main className="app">
      <h1 className="app-name">Velmora</h1>
    </main>
  );
}
